/*
 * Connects reply cards and the reply chain sheet to one view model for lights and gifts. A gift
 * tap goes through a guarded closure to the gift sheet, whose messages come back to the same snack
 * bar as those of the view model. For the chain sheet, the view model's queries and actions are
 * packed into closures together with the page's hooks. These closures can be called after their
 * objects are gone, so they hold guarded pointers and have a fallback.
 */
#include "pages/thread/thread_reply_interactions.h"

#include "utils/app_context.h"
#include "utils/single_line_text.h"
#include "utils/text_rules.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/thread/thread_reply_interactions_view_model.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/gift/reply_gift_sheet.h"
#include "widgets/thread/reply_chain/thread_reply_sheet.h"

#include <QWidget>

namespace {

// Forum texts in a snack bar stay one short line.
constexpr qsizetype kMessageMaxLength = 160;

} // namespace

// The view model is a child of this object and goes with it, so the raw m_model pointer stays
// valid for as long as this object's methods can run.
ThreadReplyInteractions::ThreadReplyInteractions(AppContext& context, QWidget* page, QString tid,
                                                 QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_page(page)
    , m_model(new ThreadReplyInteractionsViewModel(context, std::move(tid), this))
{
    connect(m_model, &ThreadReplyInteractionsViewModel::messageRequested, this,
            &ThreadReplyInteractions::showMessage);
}

ThreadReplyInteractions::~ThreadReplyInteractions() = default;

// The action keeps its own copy of the reply and a guarded pointer, so a card may hold it longer
// than this object lives; the tap then does nothing.
ThreadReplyInteractions::Action ThreadReplyInteractions::giftTapFor(const SingleReplyFloor& reply)
{
    return [self = QPointer(this), reply] {
        // Both captures are copied to locals because handling the tap may destroy the card and
        // this closure with it, while handleGiftTap() still uses the reply by reference.
        const QPointer<ThreadReplyInteractions> owner = self;
        const SingleReplyFloor target = reply;
        if (owner) {
            owner->handleGiftTap(target);
        }
    };
}

void ThreadReplyInteractions::handleGiftTap(const SingleReplyFloor& reply)
{
    const QPointer<ThreadReplyInteractions> self(this);
    replyGiftSheet::showReplyGiftBottomSheetForReply(m_page, m_context, m_model->tid(), reply,
                                                     [self](const QString& message) {
                                                         // The sheet may report after this object is gone;
                                                         // such a message is dropped.
                                                         if (self) {
                                                             self->showMessage(message);
                                                         }
                                                     });
}

// Builds a snapshot: the ids, the quote setting and the hooks are read now, while the light and
// gift closures ask the view model each time they are called.
ThreadReplySheetInputs ThreadReplyInteractions::chainSheetInputs(const SingleReplyFloor& reply,
                                                                 std::optional<int> floorNumber)
{
    const ChainHooks& hooks = m_hooks;
    ThreadReplySheetInputs inputs;
    inputs.tid = m_model->tid();
    inputs.sourceReply = reply;
    inputs.sourceFloorNumber = floorNumber;
    const auto* settings = m_context.tryRead<AppSettingsViewModel>();
    // Without a settings view model the default of a fresh AppSettings applies.
    inputs.hideSourceQuote = settings ? settings->settings().hideReplySheetSourceQuote()
                                      : AppSettings().hideReplySheetSourceQuote();
    // Passed by address, so the sheet works with the view model's own revision objects and not
    // with values read at this moment.
    inputs.lightRevision = &m_model->lightRevision();
    inputs.giftTotalRevision = &m_model->giftTotalRevision();
    // The closures capture this guarded pointer instead of this. Once the view model is gone they
    // answer not lighted, not pending, the reply's own count, the placeholder text or an empty
    // action.
    const QPointer<ThreadReplyInteractionsViewModel> model(m_model);
    inputs.isLightedFor = [model](const SingleReplyFloor& r, const QSet<QString>& recorded) {
        return model && model->isLighted(r.pid, recorded);
    };
    inputs.isLightPendingFor = [model](const SingleReplyFloor& r) {
        return model && model->isLightPending(r.pid);
    };
    inputs.lightCountFor = [model](const SingleReplyFloor& r) {
        return model ? model->effectiveLightCount(r) : r.count;
    };
    inputs.giftTotalTextFor = [model](const SingleReplyFloor& r) {
        return model ? model->giftTotalText(r.pid)
                     : ThreadReplyInteractionsViewModel::noGiftTotalText;
    };
    inputs.isGiftTotalRefreshingFor = [model](const SingleReplyFloor& r) {
        return model && model->isGiftTotalRefreshing(r.pid);
    };
    inputs.lightTapFor = [model](const SingleReplyFloor& r, const QSet<QString>& recorded) {
        return model ? model->lightTapFor(r, recorded) : Action();
    };
    inputs.unlightTapFor = [model](const SingleReplyFloor& r) {
        return model ? model->unlightTapFor(r) : Action();
    };
    inputs.giftTotalRefreshTapFor = [model](const SingleReplyFloor& r) {
        return model ? model->giftTotalRefreshTapFor(r) : Action();
    };
    inputs.loadLightedPids = m_model->lightedPidsLookup();
    // The hooks are copied, so setChainHooks() has to run before the sheet is opened; a later call
    // does not reach these inputs.
    inputs.onReply = hooks.onReply;
    inputs.onReport = hooks.onReport;
    inputs.onLinkTapped = hooks.onLinkTapped;
    inputs.onOpenPhotoGallery = hooks.onOpenPhotoGallery;
    inputs.onUserHome = hooks.onUserHome;
    return inputs;
}

// The pid is trimmed for the check, so " 123 " passes, whereas the tid must consist of digits as
// it stands. A page that is already gone also ends the call quietly.
void ThreadReplyInteractions::openReplyChain(const SingleReplyFloor& reply,
                                             std::optional<int> floorNumber)
{
    if (!m_page || !text::isDigitsOnly(text::trimmed(reply.pid)) ||
        !text::isDigitsOnly(m_model->tid())) {
        return;
    }
    threadReplySheet::showThreadReplySheet(m_page, m_context, chainSheetInputs(reply, floorNumber));
}

void ThreadReplyInteractions::showMessage(const QString& message) const
{
    if (m_page) {
        showFloatingSnackBar(m_page, text::singleLine(message, kMessageMaxLength));
    }
}
