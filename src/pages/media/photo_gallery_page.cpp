#include "pages/media/photo_gallery_page.h"

#include "navigation/app_navigation_extensions.h"
#include "services/media/image_loader.h"
#include "services/media/media_save_service.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "viewModels/composer/composer_emotion_catalog_controller.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/media/gallery_action_button.h"
#include "widgets/media/photo_gallery_pager.h"
#include "widgets/media/zoomable_image_view.h"

#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace {

constexpr int kBarMargin = 12;
constexpr int kBarGap = 12;
constexpr int kCounterHeight = 28;

} // namespace

PhotoGalleryPage::PhotoGalleryPage(AppContext& context, PhotoGalleryRouteData data, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_loader(context.read<ImageLoader>())
    , m_data(std::move(data))
    , m_currentIndex(m_data.initialIndex)
{
    setObjectName(QStringLiteral("photo-gallery-page"));
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_pager = new PhotoGalleryPager(
        int(m_data.imageUrls.size()), m_data.initialIndex,
        [this](int index, QWidget* parent) {
            auto* view = new ZoomableImageView(m_loader, QUrl(m_data.imageUrls.at(index)), parent);
            view->setObjectName(QStringLiteral("photo-gallery-image-") + QString::number(index));
            return view;
        },
        this);
    m_pager->setObjectName(QStringLiteral("photo-gallery-pager"));
    setFocusProxy(m_pager);
    connect(m_pager, &PhotoGalleryPager::currentIndexChanged, this, [this](int index) {
        m_currentIndex = index;
        updateCounter();
    });

    m_closeButton = new GalleryActionButton(QStringLiteral("关闭"), appIcons::close, this);
    m_closeButton->setObjectName(QStringLiteral("photo-gallery-close-button"));
    connect(m_closeButton, &QAbstractButton::clicked, this,
            [this] { AppNavigationExtensions::popOrGoThreadList(this); });

    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("photo-gallery-counter"));
    m_counter->setAlignment(Qt::AlignCenter);
    m_counter->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_counter->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(0, 0, 0, 122); color: white; font-weight: bold;"
                       " border-radius: 14px; padding: 0 12px; }"));

    m_favoriteButton = new GalleryActionButton(favoriteLabel, appIcons::emoticonOutline, this);
    m_favoriteButton->setObjectName(QStringLiteral("photo-gallery-add-favorite-button"));
    connect(m_favoriteButton, &QAbstractButton::clicked, this, [this] {
        detach(addCurrentImageToFavorites(), this,
               QStringLiteral("add the image to the favourite emotions"));
    });

    m_saveButton = new GalleryActionButton(saveLabel, appIcons::download, this);
    m_saveButton->setObjectName(QStringLiteral("photo-gallery-save-button"));
    connect(m_saveButton, &QAbstractButton::clicked, this,
            [this] { detach(saveCurrentImage(), this, QStringLiteral("save the image")); });

    // Arrow keys turn the page wherever the focus is on it.
    for (QWidget* button :
         {static_cast<QWidget*>(m_closeButton), static_cast<QWidget*>(m_favoriteButton),
          static_cast<QWidget*>(m_saveButton)}) {
        button->installEventFilter(this);
    }
    updateCounter();
    updateActions();
}

bool PhotoGalleryPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Left) {
                m_pager->showPrevious();
                return true;
            }
            if (key->key() == Qt::Key_Right) {
                m_pager->showNext();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> PhotoGalleryPage::addCurrentImageToFavorites()
{
    if (m_favoriteBusy) {
        co_return;
    }
    const QString address = m_data.saveImageUrlAt(m_currentIndex);
    auto* catalog = m_context.tryRead<ComposerEmotionCatalogController>();
    m_favoriteBusy = true;
    updateActions();
    const QPointer<PhotoGalleryPage> guard(this);
    bool stored = false;
    try {
        if (!catalog) {
            throw std::logic_error("no emotion catalogue is provided");
        }
        co_await catalog->addFavoriteImageUrl(address);
        stored = true;
    } catch (...) {
        qWarning().noquote() << "Failed to add the image to the favourite emotions:"
                             << describeException(std::current_exception());
    }
    if (!guard) {
        co_return;
    }
    m_favoriteBusy = false;
    updateActions();
    showSnackBar(stored ? favoriteDoneMessage : favoriteFailedMessage);
}

QCoro::Task<> PhotoGalleryPage::saveCurrentImage()
{
    if (m_saveBusy) {
        co_return;
    }
    const QString address = m_data.saveImageUrlAt(m_currentIndex);
    const auto* settings = m_context.tryRead<AppSettingsViewModel>();
    const std::optional<QString> folder =
        settings ? settings->settings().imageSaveDirectoryPath() : std::nullopt;
    auto* service = m_context.tryRead<MediaSaveService>();
    m_saveBusy = true;
    updateActions();
    const QPointer<PhotoGalleryPage> guard(this);
    QString message;
    try {
        if (!service) {
            throw std::logic_error("no media save service is provided");
        }
        const SavedMediaFile saved = co_await service->saveImage(folder, address);
        message = QStringLiteral("已保存至 ") + saved.path;
    } catch (const MediaSaveException& failure) {
        message = failure.message();
    } catch (...) {
        qWarning().noquote() << "Failed to save the image:"
                             << describeException(std::current_exception());
        message = saveFailedMessage;
    }
    if (!guard) {
        co_return;
    }
    m_saveBusy = false;
    updateActions();
    showSnackBar(message);
}

void PhotoGalleryPage::showSnackBar(const QString& message)
{
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->hideCurrentSnackBar();
        host->showSnackBar(message);
    }
}

void PhotoGalleryPage::updateCounter()
{
    m_counter->setText(QString::number(m_currentIndex + 1) + QStringLiteral(" / ") +
                       QString::number(m_data.imageUrls.size()));
    placeBar();
}

void PhotoGalleryPage::updateActions()
{
    m_favoriteButton->setLabel(m_favoriteBusy ? favoriteBusyLabel : favoriteLabel);
    m_favoriteButton->setGlyph(m_favoriteBusy ? appIcons::timerSand : appIcons::emoticonOutline);
    m_favoriteButton->setEnabled(!m_favoriteBusy);
    m_saveButton->setLabel(m_saveBusy ? saveBusyLabel : saveLabel);
    m_saveButton->setGlyph(m_saveBusy ? appIcons::progressDownload : appIcons::download);
    m_saveButton->setEnabled(!m_saveBusy);
}

void PhotoGalleryPage::placeBar()
{
    const int top = kBarMargin;
    const int side = m_closeButton->width();
    m_closeButton->move(kBarMargin, top);
    m_saveButton->move(width() - kBarMargin - side, top);
    m_favoriteButton->move(m_saveButton->x() - kBarGap - side, top);
    // The counter is centred in the width between the buttons.
    const int left = m_closeButton->geometry().right() + 1 + kBarGap;
    const int right = m_favoriteButton->x() - kBarGap;
    const QSize hint = m_counter->sizeHint();
    const int width = std::min(hint.width(), std::max(0, right - left));
    m_counter->setGeometry(left + (right - left - width) / 2, top + (side - kCounterHeight) / 2,
                           width, kCounterHeight);
}

void PhotoGalleryPage::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

void PhotoGalleryPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_pager->setGeometry(rect());
    placeBar();
}

void PhotoGalleryPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_pager->setFocus(Qt::OtherFocusReason);
}
