/*
 * Lays a pager of zoomable images under a top bar with a close button, a counter and two action
 * buttons. The pager owns the movement between pictures and reports it; the page copies the index
 * into m_currentIndex, from which the counter text and the address for an action are taken.
 * Actions go to the media view model, whose change signal comes back to updateActions() and whose
 * messages end in a snack bar. The bar has no layout: placeBar() positions it by hand after a
 * resize or a new counter text.
 */
#include "pages/media/photo_gallery_page.h"

#include "navigation/app_navigation_extensions.h"
#include "services/media/image_loader.h"
#include "utils/app_context.h"
#include "viewModels/media/media_save_view_model.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/media/gallery_action_button.h"
#include "widgets/media/photo_gallery_pager.h"
#include "widgets/media/zoomable_image_view.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int kBarMargin = 12;
constexpr int kBarGap = 12;
constexpr int kCounterHeight = 28;

} // namespace

PhotoGalleryPage::PhotoGalleryPage(AppContext& context, PhotoGalleryRouteData data, QWidget* parent)
    : QWidget(parent)
    , m_loader(context.read<ImageLoader>())
    , m_media(new MediaSaveViewModel(context, this))
    , m_data(std::move(data))
    , m_currentIndex(m_data.initialIndex)
{
    setObjectName(QStringLiteral("photo-gallery-page"));
    // This tells Qt not to erase the background before painting, so paintEvent() has to cover the
    // whole rectangle; an area it left out would keep old pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // The factory reads m_data and m_loader of the page whenever the pager asks for a view, so it
    // relies on both being set by the initializer list.
    m_pager = new PhotoGalleryPager(
        int(m_data.imageUrls.size()), m_data.initialIndex,
        [this](int index, QWidget* parent) {
            auto* view = new ZoomableImageView(m_loader, QUrl(m_data.imageUrls.at(index)), parent);
            view->setObjectName(QStringLiteral("photo-gallery-image-") + QString::number(index));
            return view;
        },
        this);
    m_pager->setObjectName(QStringLiteral("photo-gallery-pager"));
    // Focus given to the page is passed on to the pager.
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
    // Presses on the counter reach the widget beneath it, so the label does not block a drag or a
    // tap there.
    m_counter->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_counter->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(0, 0, 0, 122); color: white; font-weight: bold;"
                       " border-radius: 14px; padding: 0 12px; }"));

    m_favoriteButton = new GalleryActionButton(favoriteLabel, appIcons::emoticonOutline, this);
    m_favoriteButton->setObjectName(QStringLiteral("photo-gallery-add-favorite-button"));
    // The address is looked up at the moment of the click, so the action applies to the picture
    // shown then, not to the one the page opened with.
    connect(m_favoriteButton, &QAbstractButton::clicked, this,
            [this] { m_media->addFavoriteImage(m_data.saveImageUrlAt(m_currentIndex)); });

    m_saveButton = new GalleryActionButton(saveLabel, appIcons::download, this);
    m_saveButton->setObjectName(QStringLiteral("photo-gallery-save-button"));
    connect(m_saveButton, &QAbstractButton::clicked, this,
            [this] { m_media->saveImage(m_data.saveImageUrlAt(m_currentIndex)); });
    connect(m_media, &MediaSaveViewModel::changed, this, &PhotoGalleryPage::updateActions);
    connect(m_media, &MediaSaveViewModel::messageRequested, this, &PhotoGalleryPage::showSnackBar);

    // Arrow keys turn the page wherever the focus is on it.
    for (QWidget* button :
         {static_cast<QWidget*>(m_closeButton), static_cast<QWidget*>(m_favoriteButton),
          static_cast<QWidget*>(m_saveButton)}) {
        button->installEventFilter(this);
    }
    // Both calls come last because placeBar(), reached through updateCounter(), uses all three
    // buttons and the label.
    updateCounter();
    updateActions();
}

bool PhotoGalleryPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Some platforms, macOS among them, mark the arrow keys as keypad keys, hence the second
        // case. With another modifier, such as Ctrl+Left, the key goes on to the button.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Left) {
                m_pager->showPrevious();
                // Returning true keeps the key from the button, which would otherwise use an arrow
                // to move the focus.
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

void PhotoGalleryPage::showSnackBar(const QString& message)
{
    // Without a host above the page the message is dropped. With one, the bar on show is taken
    // down first, so the latest outcome replaces it.
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->hideCurrentSnackBar();
        host->showSnackBar(message);
    }
}

void PhotoGalleryPage::updateCounter()
{
    // The index counts from zero: index 0 of 9 pictures reads "1 / 9".
    m_counter->setText(QString::number(m_currentIndex + 1) + QStringLiteral(" / ") +
                       QString::number(m_data.imageUrls.size()));
    // A new text can change the label's width, as from "9 / 12" to "10 / 12", so the bar is laid
    // out again.
    placeBar();
}

void PhotoGalleryPage::updateActions()
{
    // Each flag drives its own button, so a running save leaves the favourite button usable and
    // the other way round.
    const bool adding = m_media->isAddingFavorite();
    m_favoriteButton->setLabel(adding ? favoriteBusyLabel : favoriteLabel);
    m_favoriteButton->setGlyph(adding ? appIcons::timerSand : appIcons::emoticonOutline);
    m_favoriteButton->setEnabled(!adding);
    const bool saving = m_media->isSavingImage();
    m_saveButton->setLabel(saving ? saveBusyLabel : saveLabel);
    m_saveButton->setGlyph(saving ? appIcons::progressDownload : appIcons::download);
    m_saveButton->setEnabled(!saving);
}

// The close button's width stands for the width and height of all three buttons, so they need to
// be square and of one size. On a page 400 px wide with 40 px buttons, close sits at 12, save at
// 348 and favourite at 296. The counter then has the span from 64 to 284; a label 80 px wide lands
// at x = 64 + (220 - 80) / 2 = 134, y = 12 + (40 - 28) / 2 = 18.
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
    // On a narrow page right can fall below left; the inner maximum then gives a width of 0
    // instead of a negative one.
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
    // The pager fills the whole page and stays below the bar because it was created before the
    // buttons and the counter.
    m_pager->setGeometry(rect());
    placeBar();
}

void PhotoGalleryPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The pager takes the focus on every show, so keys reach it without a click first.
    m_pager->setFocus(Qt::OtherFocusReason);
}
