/*
 * Keeps a column of parts centred in a scroll area by recomputing its side margins from the
 * viewport width.
 */
#include "widgets/settings/settings_page_body.h"

#include "widgets/common/scroll_content_sizer.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kSidePadding = 16;
constexpr int kTopPadding = 12;
constexpr int kBottomPadding = 24;
constexpr int kPartGap = 16;

} // namespace

SettingsPageBody::SettingsPageBody(QWidget* parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
{
    m_column->setSpacing(kPartGap);
    m_column->addStretch(1);
    m_sizer = new ScrollContentSizer(this, m_content, [this] { relayout(); });
}

void SettingsPageBody::addPart(QWidget* part)
{
    // The last item is the stretch, so inserting before it keeps the parts packed at the top.
    m_column->insertWidget(m_column->count() - 1, part);
}

void SettingsPageBody::relayout()
{
    const int width = viewport()->width();
    // A viewport 1200 wide gives a 960 column with 120 on each side; one 400 wide gives 368 and
    // 16.
    const int column = std::min(kMaxContentWidth, width - 2 * kSidePadding);
    const int side = std::max(kSidePadding, (width - column) / 2);
    const QMargins margins(side, kTopPadding, side, kBottomPadding);
    if (m_column->contentsMargins() != margins) {
        m_column->setContentsMargins(margins);
    }
    m_sizer->fit();
}
