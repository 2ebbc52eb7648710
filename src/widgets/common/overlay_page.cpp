/*
 * Raises a page over its host and takes it down again, with the page's back signal wired to
 * close().
 */
#include "widgets/common/overlay_page.h"

#include "widgets/common/page_scaffold.h"
#include "widgets/common/tonal_icon_button.h"

namespace overlayPage {

void show(PageScaffold* page, QWidget* host)
{
    QObject::connect(page, &PageScaffold::backRequested, page, [page] { close(page); });
    page->setGeometry(host->rect());
    page->show();
    page->raise();
    page->backButton()->setFocus();
}

bool close(PageScaffold* page)
{
    if (!page || !page->isVisible()) {
        return false;
    }
    page->hide();
    // Deferred, because close() can run inside a signal of this page; once hidden, a second
    // close() returns false.
    page->deleteLater();
    return true;
}

void fit(PageScaffold* page, const QWidget* host)
{
    if (page) {
        page->setGeometry(host->rect());
    }
}

} // namespace overlayPage
