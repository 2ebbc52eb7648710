#include "widgets/thread/page_pill.h"

PagePill::PagePill(int page, int totalPages, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
    , m_totalPages(totalPages)
{}

void PagePill::setPages(int page, int totalPages)
{
    m_page = page;
    m_totalPages = totalPages;
    update();
}

PagePillActionButton::PagePillActionButton(appIcons::Glyph icon, const QString& tooltip,
                                           QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
{
    setToolTip(tooltip);
}

namespace pagePill {

void showPageMenu(QWidget*, int, std::function<void(int)>, int) {}

} // namespace pagePill
