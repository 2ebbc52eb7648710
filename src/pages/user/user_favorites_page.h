#pragma once

#include "widgets/common/page_scaffold.h"

#include <QPointer>
#include <QString>

class AppContext;
class CurrentUserIdentityController;
class ImageLoader;
class PagedListBody;
class StatePanel;
class UserFavoritesViewModel;

// The signed-in user's favourites under the app bar "收藏". It follows the identity: signed
// out it shows the login notice ("去登录" opens the login page); signed in it makes a view model
// with the identity's euid and puid and the profile's euid as they are then, and shows the
// list, which loads its next page within 200 of its end. Until there is a first entry, a
// full-page notice with the floating back button takes the page's place: loading, the failure
// with "重试", or "暂无收藏内容". A tap on a card opens the thread. Signing out drops the view
// model; signing in again makes a new one.
class UserFavoritesPage final : public PageScaffold {
    Q_OBJECT

public:
    static inline const QString loginNotice = QStringLiteral("登录后可查看你的收藏内容。");
    static inline const QString emptyNotice = QStringLiteral("暂无收藏内容");
    static constexpr int loadMoreDistance = 200;

    UserFavoritesPage(AppContext& context, QWidget* parent = nullptr);

    UserFavoritesViewModel* viewModel() const;
    PagedListBody* listBody() const;
    // The full-page notice shown now, if any.
    PageScaffold* notice() const { return m_notice; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncIdentity();
    void syncState();
    void buildList();
    PageScaffold* ensureNotice();
    void hideNotice();

    AppContext& m_context;
    QPointer<CurrentUserIdentityController> m_identity;
    ImageLoader* m_images;
    QPointer<UserFavoritesViewModel> m_model;
    QPointer<PagedListBody> m_body;
    QPointer<PageScaffold> m_notice;
    QPointer<StatePanel> m_panel;
    bool m_started = false;
    bool m_signedIn = false;
};
