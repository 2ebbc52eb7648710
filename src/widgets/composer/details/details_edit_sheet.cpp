/*
 * Runs the edit sheet of a details record from opening to result. The coroutine puts the content
 * into a sheet, routes saving and dismissing to it, then suspends until the sheet closes. A save
 * leaves its record in a shared slot before closing the sheet, and the coroutine reads the slot
 * once it resumes. A small event filter meanwhile keeps the body's box matched to the window's
 * height.
 */
#include "widgets/composer/details/details_edit_sheet.h"

#include "widgets/common/sheet_host.h"
#include "widgets/composer/composer_close_guard.h"
#include "widgets/composer/details/details_edit_sheet_content.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace {

// Keeps the body's box fitted to the window the sheet stands in.
class DetailsSheetWindowWatcher final : public QObject {
public:
    // Owned by the content, so it goes when the content goes. It fits the box once at the start,
    // because a window that is not resized would send no event to do it.
    DetailsSheetWindowWatcher(QWidget* window, DetailsEditSheetContent* content)
        : QObject(content)
        , m_window(window)
        , m_content(content)
    {
        window->installEventFilter(this);
        content->fitToWindowHeight(window->height());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Resize && m_content) {
            m_content->fitToWindowHeight(m_window->height());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
    QPointer<DetailsEditSheetContent> m_content;
};

} // namespace

int detailsEditSheet::bodyBoxHeight(int windowHeight)
{
    // A window 600 high gives 600 - 196 - 60 = 344. One of 800 gives 544, cut to 420, and one of
    // 400 gives 144, raised to 180.
    return std::clamp(windowHeight - 196 - 60, 180, 420);
}

QCoro::Task<std::optional<PelorandDetailsEmbedData>>
showDetailsEditSheet(QWidget* context, DetailsEditSheetSetup setup)
{
    if (!context) {
        co_return std::nullopt;
    }
    auto* sheet = new SheetHost(context, QStringLiteral("details-editor"));
    // A click beside the card goes back as Esc does, so that it asks first too.
    sheet->setBarrierClick(SheetHost::BarrierClick::back);
    SheetHost::Frame frame;
    frame.maxWidth = 760;
    frame.heightFactor = detailsEditSheet::kHeightFactor;
    sheet->setFrame(frame);
    sheet->setAccessibleName(QStringLiteral("编辑折叠说明"));
    auto* content = new DetailsEditSheetContent(std::move(setup));
    // The window is taken from the context, as the content has no parent yet and would be its own
    // window.
    new DetailsSheetWindowWatcher(context->window(), content);
    // The sheet closes with a plain true, so the record travels beside it. Shared ownership keeps
    // the slot valid for both the save handler and this coroutine.
    auto result = std::make_shared<std::optional<PelorandDetailsEmbedData>>();
    const QPointer<SheetHost> guard(sheet);
    QObject::connect(content, &DetailsEditSheetContent::saveRequested, sheet,
                     [guard, result](const PelorandDetailsEmbedData& record) {
                         // A second press while the sheet is closing must not replace the record
                         // already reported.
                         if (guard && !guard->isClosing()) {
                             *result = record;
                             guard->closeWith(true);
                         }
                     });
    // Dismissing with unsaved changes asks first.
    auto* closeGuard = new ComposerCloseGuard(
        content, [content] { return content->hasUnsavedChanges(); },
        [guard] {
            if (guard && !guard->isClosing()) {
                guard->reject();
            }
        });
    sheet->setBackHandler([closeGuard = QPointer<ComposerCloseGuard>(closeGuard)] {
        if (closeGuard) {
            closeGuard->requestClose();
        }
        return true;
    });
    sheet->addContent(content, 1);
    // The keys typed first go into the summary.
    sheet->setInitialFocus(content->summaryField());
    auto waiting = sheet->openAndWait();
    const std::optional<QVariant> closed = co_await std::move(waiting);
    // No value means the sheet was dismissed. After the wait the context is not touched, since it
    // may be gone by then.
    if (!closed) {
        co_return std::nullopt;
    }
    co_return *result;
}
