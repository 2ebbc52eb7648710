#pragma once

#include "widgets/common/page_scaffold.h"

#include <QPointer>
#include <QString>

#include <optional>

class AppContext;
class CurrentUserIdentityController;
class FollowerListView;
class ImageLoader;

// The users who recently started following the signed-in user, under the app bar "关注". It
// follows the identity: signed out it shows the login notice ("去登录" opens the login page),
// signed in without a puid the identity notice; both are full-page notices with a floating
// back button. Otherwise it shows the list for the puid, with a view model made for it; a
// new sign-in makes a new one. A tap on a follower opens their user home by puid.
class FollowerListPage final : public PageScaffold {
    Q_OBJECT

public:
    static inline const QString loginNotice = QStringLiteral("登录后可查看最近关注你的用户。");
    static inline const QString identityNotice =
        QStringLiteral("当前账号信息不完整，暂时无法加载关注列表。");

    FollowerListPage(AppContext& context, QWidget* parent = nullptr);

    FollowerListView* listView() const;
    // The notice shown now, if any.
    PageScaffold* notice() const { return m_notice; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void showNotice(bool signedOut);

    QPointer<CurrentUserIdentityController> m_identity;
    AppContext& m_context;
    ImageLoader* m_images;
    QPointer<FollowerListView> m_list;
    QPointer<PageScaffold> m_notice;
    // What is shown now: none for a notice, else the puid of the list.
    std::optional<QString> m_shownPuid;
    bool m_shownSignedOut = false;
    bool m_started = false;
};
