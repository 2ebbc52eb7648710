#pragma once

#include "models/author_identity.h"
#include "models/thread/single_reply_floor.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

class AppContext;
class QWidget;
class ThreadReplyInteractionsViewModel;
struct ThreadReplySheetInputs;

// The thread page's side of the reply lights and gifts: it owns the page's
// ThreadReplyInteractionsViewModel, shows its messages in floating snack bars over the page, and
// opens the sheets that belong to a reply: the gift sheet and the reply chain sheet.
class ThreadReplyInteractions final : public QObject {
    Q_OBJECT

public:
    // A card action; empty for none.
    using Action = std::function<void()>;

    // What only the page can do for the reply chain sheet.
    struct ChainHooks {
        std::function<void(const SingleReplyFloor& reply)> onReply;
        std::function<void(const SingleReplyFloor& reply)> onReport;
        std::function<void(const QString& href)> onLinkTapped;
        std::function<void(const QStringList& imageUrls, int index,
                           const QStringList& saveImageUrls, const QVariantList& heroTags)>
            onOpenPhotoGallery;
        std::function<void(const AuthorIdentity& identity)> onUserHome;
    };

    // page: where messages and sheets show; tid: the page's thread.
    ThreadReplyInteractions(AppContext& context, QWidget* page, QString tid,
                            QObject* parent = nullptr);
    ~ThreadReplyInteractions() override;

    // The light and gift-total state of the replies shown, with its actions.
    ThreadReplyInteractionsViewModel& model() const { return *m_model; }

    // Opens the gift sheet for the reply's author.
    Action giftTapFor(const SingleReplyFloor& reply);
    void handleGiftTap(const SingleReplyFloor& reply);

    // What the reply chain sheet's cards ask of the page.
    void setChainHooks(ChainHooks hooks) { m_hooks = std::move(hooks); }
    // The inputs of the reply chain sheet over the view model and the page's hooks.
    ThreadReplySheetInputs chainSheetInputs(const SingleReplyFloor& reply,
                                            std::optional<int> floorNumber);
    // Opens the reply chain sheet of the reply (nothing for ids that are not digits).
    void openReplyChain(const SingleReplyFloor& reply, std::optional<int> floorNumber);

private:
    void showMessage(const QString& message) const;

    AppContext& m_context;
    QPointer<QWidget> m_page;
    ThreadReplyInteractionsViewModel* m_model;
    ChainHooks m_hooks;
};
