/*
 * Ties one conversation's view model to its body widget and to the app's navigation. The
 * constructor builds the model, then the body that reads it, then the connections, and starts
 * loading last, so that the body already listens when the first change comes. The body only sends
 * requests; the page carries them out or passes them on.
 */
#include "pages/message/private_message_detail_page.h"

#include "navigation/app_navigation_extensions.h"
#include "navigation/app_routes.h"
#include "pages/message/private_message_detail_widget.h"
#include "pages/post/post_content_navigation.h"
#include "services/media/image_loader.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "viewModels/message/private_message_detail_view_model_factory.h"
#include "viewModels/settings/app_settings_view_model.h"

#include <QPainter>
#include <QVBoxLayout>

PrivateMessageDetailPage::PrivateMessageDetailPage(AppContext& context, qint64 puid,
                                                   std::optional<QString> title,
                                                   std::optional<QString> avatar, QWidget* parent)
    : QWidget(parent)
    , m_puid(puid)
    , m_title(std::move(title))
    , m_avatar(std::move(avatar))
    , m_model(buildPrivateMessageDetailViewModel(context, puid))
{
    setObjectName(QStringLiteral("private-message-detail-page"));
    setAutoFillBackground(true);
    // Takes m_title and m_avatar, since the parameters of those names were moved from in the
    // initialiser list.
    m_body = new PrivateMessageDetailWidget(*m_model, context.tryRead<ImageLoader>(),
                                            context.tryRead<AppSettingsViewModel>(), m_title,
                                            m_avatar, 1.0, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);

    connect(m_body, &PrivateMessageDetailWidget::backRequested, this,
            &PrivateMessageDetailPage::backRequested);
    connect(m_body, &PrivateMessageDetailWidget::userHomeRequested, this, [this](qint64 user) {
        // The task is detached because a slot cannot await it; the same goes for the gallery and
        // the first load.
        detach(AppNavigationExtensions::pushUserHome(
                   this, UserHomeIdentityOptions{std::nullopt, QString::number(user)}),
               this, QStringLiteral("open a user home"));
    });
    connect(m_body, &PrivateMessageDetailWidget::linkTapped, this,
            [this](const QString& href) { postContentNavigation::openLink(this, href); });
    connect(m_body, &PrivateMessageDetailWidget::openPhotoGalleryRequested, this,
            [this](const QStringList& urls, int index) {
                detach(AppNavigationExtensions::pushPhotoGallery(this, urls, index), this,
                       QStringLiteral("open the photo gallery"));
            });
    detach(m_model->init(), this, QStringLiteral("load a private conversation"));
}

// Members are destroyed before the QWidget base deletes its children. Left to the base, the body
// would outlive m_model, to which it holds a reference.
PrivateMessageDetailPage::~PrivateMessageDetailPage()
{
    // The body reads the view model until it goes.
    delete m_body;
}
