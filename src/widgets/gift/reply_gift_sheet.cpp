/*
 * Runs the gift sheet from loading to closing. The gifts load first, then the balance, and only
 * after both is the sheet built; each step checks again that the context is shown, because the
 * user may have left meanwhile. The view model passes from the context to the view inside the
 * sheet, and each way out before that deletes it. The button for received gifts only closes the
 * sheet with a value; the finished handler reads that value and runs the follow-up.
 */
#include "widgets/gift/reply_gift_sheet.h"

#include "services/media/image_loader.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/text_rules.h"
#include "viewModels/gift/reply_gift_sheet_view_model.h"
#include "viewModels/gift/reply_received_gifts_view_model.h"
#include "widgets/common/sheet_host.h"
#include "widgets/gift/gift_sheet_host.h"
#include "widgets/gift/reply_gift_sheet_view.h"
#include "widgets/gift/reply_received_gift_sheet.h"

#include <QPointer>
#include <QWidget>

namespace replyGiftSheet {

namespace {

const QString kViewReceived = QStringLiteral("view-received");

// A window 1000 high gives the sheet 280; one 800 high would give 224, so the minimum below
// applies.
constexpr double kHeightShare = 0.28;
// Below this the two rows leave no room for a tile that can be told apart.
constexpr int kMinHeight = 260;

// The pointer is tested first: it turns null when the widget is destroyed, and isVisible() must
// not be called then.
bool stillShown(const QPointer<QWidget>& context)
{
    return context && context->isVisible();
}

} // namespace

void showReplyGiftBottomSheetForReply(QWidget* context, AppContext& appContext, QString tid,
                                      SingleReplyFloor reply, ShowMessage showMessage)
{
    if (!context) {
        return;
    }
    auto* model =
        new ReplyGiftSheetViewModel(appContext, std::move(tid), std::move(reply), context);
    // No load has started yet, so the model can be deleted on the spot; the later steps use
    // deleteLater() because they run in a callback of the model's own load.
    if (!model->isAvailable()) {
        delete model;
        return;
    }
    const QPointer<QWidget> guard(context);
    // The callbacks, and openReceived for as long as the sheet is open, keep this bare pointer, so
    // the app context must outlive them.
    AppContext* app = &appContext;
    // The view model lives while its loads run; every step ends it unless the sheet took it.
    detach(model->loadGifts(), model, QStringLiteral("load the gifts"),
           [guard, model, app, showMessage](std::optional<QString> problem) {
               if (!stillShown(guard)) {
                   model->deleteLater();
                   return;
               }
               if (problem) {
                   model->deleteLater();
                   // An empty problem ends the attempt without a word; only a sentence reaches the
                   // caller.
                   if (!problem->isEmpty() && showMessage) {
                       showMessage(*problem);
                   }
                   return;
               }
               // The balance step hands over no result, so the sheet opens whatever came of it.
               detach(model->loadBalance(), model, QStringLiteral("load the balance"),
                      [guard, model, app, showMessage] {
                          if (!stillShown(guard)) {
                              model->deleteLater();
                              return;
                          }
                          // Copied out now because openReceived runs after the sheet has closed,
                          // when the model may already be gone with its view.
                          const QString pid = text::trimmed(model->reply().pid);
                          const QString tid = model->tid();
                          std::function<void()> openReceived = [guard, app, pid, tid, showMessage] {
                              if (!guard) {
                                  return;
                              }
                              if (const auto problem =
                                      ReplyReceivedGiftsViewModel::unusableIdsText(pid, tid)) {
                                  if (showMessage) {
                                      showMessage(*problem);
                                  }
                                  return;
                              }
                              replyReceivedGiftSheet::showReplyReceivedGiftDetailSheet(guard, *app,
                                                                                       pid, tid);
                          };
                          showReplyGiftSheet(guard, model, std::move(openReceived),
                                             app->tryRead<ImageLoader>());
                      });
           });
}

SheetHost* showReplyGiftSheet(QWidget* context, ReplyGiftSheetViewModel* model,
                              std::function<void()> openReceived, ImageLoader* images)
{
    // Returning here leaves the model with its owner; only addView() below moves it.
    if (!context || !model) {
        return nullptr;
    }
    SheetHost* sheet = giftSheetHost::create(context, sheetName, QStringLiteral("送礼物"),
                                             kHeightShare, kMinHeight);
    auto* view = new ReplyGiftSheetView(*model, images);
    giftSheetHost::addView(sheet, view, model);
    QObject::connect(view, &ReplyGiftSheetView::viewReceivedRequested, sheet,
                     [sheet] { sheet->closeWith(kViewReceived); });
    // Connected before the sheet opens so that no closing is missed. A sheet closed without a
    // value, or with another one, opens nothing further.
    QObject::connect(sheet, &QDialog::finished, sheet,
                     [sheet, openReceived = std::move(openReceived)] {
                         const std::optional<QVariant> chosen = sheet->chosenValue();
                         if (chosen && chosen->toString() == kViewReceived && openReceived) {
                             // A copy: the sheet and this handler go soon after.
                             const std::function<void()> open = openReceived;
                             open();
                         }
                     });
    detach(sheet->openAndWait(), nullptr, QStringLiteral("show the gift sheet"));
    return sheet;
}

} // namespace replyGiftSheet
