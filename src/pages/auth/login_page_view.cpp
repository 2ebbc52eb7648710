/*
 * Drives a web login that runs in a separate helper window while this page shows the hint, status,
 * progress and buttons. The constructor builds the controller, lays out the widgets and connects
 * the controller's signals to small update methods that read its current state again. One turn of
 * the event loop later startHelper creates the helper, attaches it to the controller as its
 * browser and loads the login address; the retry button takes the same path again. releaseWebView
 * disposes the controller and then drops the helper, either from the destructor or when the
 * profile announces its release.
 */
#include "pages/auth/login_page_view.h"

#include "auth/auth_session_manager.h"
#include "auth/bbs_community_cookie_bootstrap_service.h"
#include "auth/web_login_browser.h"
#include "auth/web_login_controller.h"
#include "auth/web_login_cookie_store.h"
#include "auth/web_login_helper.h"
#include "auth/web_login_profile.h"
#include "auth/web_login_session_validator.h"
#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "viewModels/user/current_user_profile_view_model.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/linear_progress_indicator.h"
#include "widgets/common/outlined_card.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/theme_hook.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

namespace {

constexpr int kCardRadius = 24;
constexpr int kWebFrameRadius = 28;
constexpr int kIconSize = 18;
constexpr int kSpinnerSize = 16;

const QString kHint =
    QStringLiteral("检测到登录成功跳转后会自动同步并校验，若失败仍可手动点击“同步登录状态”。");

QPixmap glyphPixmap(appIcons::Glyph glyph, const QColor& color)
{
    // The pixmap has 36 by 36 real pixels, and the ratio of 2 lets the painting below use 18-unit
    // coordinates, which keeps the glyph sharp on dense screens.
    QPixmap pixmap(QSize(kIconSize, kIconSize) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    appIcons::paint(painter, QRectF(0, 0, kIconSize, kIconSize), glyph, color, kIconSize);
    return pixmap;
}

QIcon glyphIcon(appIcons::Glyph glyph, const QColor& color, const QColor& disabled)
{
    QIcon icon;
    icon.addPixmap(glyphPixmap(glyph, color), QIcon::Normal);
    // Given explicitly, because QIcon would otherwise derive a disabled look from the normal
    // pixmap instead of using the theme's colour.
    icon.addPixmap(glyphPixmap(glyph, disabled), QIcon::Disabled);
    return icon;
}

// The spinner's arc at the phase, in the middle of an icon-sized box.
QIcon spinnerIcon(double phase, const QColor& color)
{
    QPixmap pixmap(QSize(kIconSize, kIconSize) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // With an 18-unit icon and a 16-unit spinner the inset is (18 - 16) / 2 + 1 = 2, so the arc's
    // box is 14 units square and starts at (2, 2).
    const double inset = (kIconSize - kSpinnerSize) / 2.0 + 1;
    const QRectF box(inset, inset, kIconSize - 2 * inset, kIconSize - 2 * inset);
    CircularSpinner::paintArc(painter, box, phase, color, 2);
    // Painting has to be finished before the icon takes its copy of the pixmap.
    painter.end();
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    // The sync button is disabled while the spinner turns, so this is the pixmap it shows then;
    // without it Qt would grey the normal one.
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

// The outlined card that holds the hint, the status and the buttons.
class HintCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        paintOutlinedCard(painter, rect(), scheme, kCardRadius);
    }
};

// Rounds the corners of the web view: paints the page colour outside the rounded frame and
// the outline on it, above the view.
class RoundedFrameOverlay final : public QWidget {
public:
    explicit RoundedFrameOverlay(QWidget* parent)
        : QWidget(parent)
    {
        // The overlay lies above the view and covers it whole, so mouse events have to pass
        // through for the widgets below to be clickable.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The middle is left unpainted, and the view has to show through it.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen one unit wide is centred on its path, so the half-unit inset keeps the outline
        // inside the widget: at a width of 100 the frame runs from 0.5 to 99.5 and the pen covers
        // 0 to 100.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath outside;
        outside.addRect(rect());
        QPainterPath rounded;
        rounded.addRoundedRect(frame, kWebFrameRadius, kWebFrameRadius);
        // Subtracting the rounded frame leaves the corners and a thin rim, which hide the view's
        // square corners behind the surface colour.
        painter.fillPath(outside.subtracted(rounded), scheme.surface);
        painter.setPen(QPen(scheme.outlineVariant, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(rounded);
    }
};

// Holds the web view under its rounded frame.
class WebFrame final : public QWidget {
public:
    explicit WebFrame(QWidget* parent)
        : QWidget(parent)
        , m_overlay(new RoundedFrameOverlay(this))
    {
        auto* layout = new QVBoxLayout(this);
        // One unit on each side keeps the view off the outline.
        layout->setContentsMargins(1, 1, 1, 1);
    }

    void setView(QWidget* view)
    {
        static_cast<QVBoxLayout*>(layout())->addWidget(view);
        // A view added later is stacked above its older siblings, so the overlay has to be raised
        // again to stay on top.
        m_overlay->raise();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The overlay is not in the layout, which would place it beside the view, so its size
        // follows the frame by hand.
        m_overlay->setGeometry(rect());
        m_overlay->raise();
    }

private:
    RoundedFrameOverlay* m_overlay;
};

} // namespace

QUrl LoginPageView::loginUri(const ForumEndpoints& endpoints)
{
    return WebLoginController::loginUri(endpoints);
}

LoginPageView::LoginPageView(AppContext& context, QWidget* parent)
    : PageScaffold(Frame::appBar, QStringLiteral("网页登录"), parent)
{
    setObjectName(QStringLiteral("login-page"));
    // The back button: go back, or to the thread list.
    setBackVisible(true);
    AuthSessionManager& session = context.read<AuthSessionManager>();
    m_profile = &context.read<WebLoginProfile>();
    const ForumEndpoints endpoints = session.endpoints();

    WebLoginController::Dependencies dependencies;
    dependencies.endpoints = endpoints;
    dependencies.cookieStore =
        std::make_shared<WebLoginCookieStore>(m_profile->cookieMirror(), endpoints);
    dependencies.validator = std::make_shared<WebLoginSessionValidator>(endpoints);
    dependencies.bootstrap = std::make_shared<BbsCommunityCookieBootstrapService>(endpoints);
    dependencies.sessionManager = &session;
    if (auto* profile = context.tryRead<CurrentUserProfileViewModel>()) {
        // The callback is handed to the controller and may run after the view model is gone, hence
        // the weak pointer. When the context has no view model, refreshProfile stays empty.
        QPointer<CurrentUserProfileViewModel> guard(profile);
        dependencies.refreshProfile = [guard] {
            if (guard) {
                detach(guard->refreshProfile(), guard,
                       QStringLiteral("refresh the current user profile"));
            }
        };
    }
    m_controller = new WebLoginController(std::move(dependencies), this);

    auto* hintCard = new HintCard(this);
    m_card = hintCard;
    m_card->setObjectName(QStringLiteral("login-hint-card"));
    m_hint = new QLabel(kHint, m_card);
    m_hint->setObjectName(QStringLiteral("login-hint"));
    // The text is read once here because statusTextChanged reports later changes, not the initial
    // value.
    m_status = new QLabel(m_controller->statusText(), m_card);
    m_status->setObjectName(QStringLiteral("login-status"));
    for (QLabel* label : {m_hint, m_status}) {
        // Plain text keeps Qt from guessing at markup, so a status containing tags is shown
        // literally.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    m_syncButton = new QPushButton(QStringLiteral("同步登录状态"), m_card);
    m_syncButton->setObjectName(QStringLiteral("login-sync-button"));
    setButtonVariant(m_syncButton, ButtonVariant::filled);
    m_reloadButton = new QPushButton(QStringLiteral("刷新页面"), m_card);
    m_reloadButton->setObjectName(QStringLiteral("login-reload-button"));
    setButtonVariant(m_reloadButton, ButtonVariant::outlined);
    m_restartButton = new QPushButton(QStringLiteral("重新开始登录"), m_card);
    m_restartButton->setObjectName(QStringLiteral("login-restart-button"));
    setButtonVariant(m_restartButton, ButtonVariant::outlined);

    auto* buttons = new FlowLayout(nullptr, 12, 12);
    for (QPushButton* button : {m_syncButton, m_reloadButton, m_restartButton}) {
        button->setIconSize(QSize(kIconSize, kIconSize));
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(20, 16, 20, 16);
    cardLayout->setSpacing(6);
    cardLayout->addWidget(m_hint);
    cardLayout->addWidget(m_status);
    cardLayout->addSpacing(8);
    cardLayout->addLayout(buttons);

    m_progress = new LinearProgressIndicator(this);
    m_progress->setObjectName(QStringLiteral("login-progress"));
    // Its row stays while it is hidden, so that the web view does not move when a load ends.
    QSizePolicy progressPolicy = m_progress->sizePolicy();
    progressPolicy.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(progressPolicy);

    // The login page itself shows in the helper's window; its place here says how it goes.
    auto* frame = new WebFrame(this);
    m_webFrame = frame;
    frame->setObjectName(QStringLiteral("login-web-frame"));
    auto* helperPanel = new QWidget(frame);
    m_helperState = new QLabel(helperRunningText, helperPanel);
    m_helperState->setObjectName(QStringLiteral("login-web-state"));
    m_helperState->setAlignment(Qt::AlignCenter);
    m_helperState->setWordWrap(true);
    m_helperState->setTextFormat(Qt::PlainText);
    m_retryButton = new QPushButton(QStringLiteral("重试"), helperPanel);
    m_retryButton->setObjectName(QStringLiteral("login-web-retry"));
    setButtonVariant(m_retryButton, ButtonVariant::filled);
    m_retryButton->setCursor(Qt::PointingHandCursor);
    // Hidden until updateHelperState finds the helper gone. applyStyle also reads this visibility
    // to pick the colour of the state text.
    m_retryButton->hide();
    auto* helperLayout = new QVBoxLayout(helperPanel);
    helperLayout->setContentsMargins(24, 24, 24, 24);
    helperLayout->setSpacing(16);
    helperLayout->addStretch(1);
    helperLayout->addWidget(m_helperState);
    helperLayout->addWidget(m_retryButton, 0, Qt::AlignHCenter);
    helperLayout->addStretch(1);
    frame->setView(helperPanel);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 12, 16, 16);
    bodyLayout->setSpacing(12);
    bodyLayout->addWidget(m_card);
    bodyLayout->addWidget(m_progress);
    // The stretch of 1 gives the frame the height left over by the card and the progress row.
    bodyLayout->addWidget(frame, 1);
    setBody(body);

    m_snackBars = new SnackBarHost(this);
    m_spinner = new QVariantAnimation(this);
    m_spinner->setStartValue(0.0);
    m_spinner->setEndValue(1.0);
    m_spinner->setDuration(CircularSpinner::kPeriodMs);
    // Loops without end; updateSpinner starts and stops it with the syncing state.
    m_spinner->setLoopCount(-1);
    connect(m_spinner, &QVariantAnimation::valueChanged, this, [this](const QVariant& phase) {
        // The colour is looked up on each tick, so a theme change during a sync shows on the next
        // one. The alpha matches the disabled icons in applyStyle.
        const QColor color = withAlpha(PelorandThemeContext::colorScheme(this).onSurface, 0.38);
        m_syncButton->setIcon(spinnerIcon(phase.toDouble(), color));
    });

    connect(m_controller, &WebLoginController::statusTextChanged, m_status, &QLabel::setText);
    connect(m_controller, &WebLoginController::syncingChanged, this, [this] {
        updateButtons();
        updateSpinner();
    });
    connect(m_controller, &WebLoginController::loadStateChanged, this,
            &LoginPageView::updateProgress);
    connect(m_controller, &WebLoginController::snackBarRequested, this,
            [this](const QString& message) {
                showFloatingSnackBarWithMessenger(m_snackBars, message);
            });
    connect(m_controller, &WebLoginController::loginCompleted, this,
            &LoginPageView::loginSucceeded);

    connect(m_syncButton, &QPushButton::clicked, this, [this] {
        detach(m_controller->syncLoginState(false), m_controller,
               QStringLiteral("synchronise the web login"));
    });
    connect(m_reloadButton, &QPushButton::clicked, m_controller, &WebLoginController::reloadPage);
    connect(m_restartButton, &QPushButton::clicked, this, [this] {
        detach(m_controller->restartLoginFlow(), m_controller,
               QStringLiteral("restart the web login"));
    });

    // applyStyle dereferences the controller, the labels and the buttons, so the hook is installed
    // after they have been created.
    followTheme(this, [this] { applyStyle(); });
    // The signals connected above report changes, so the initial button and progress states are
    // set by hand.
    updateButtons();
    updateProgress();

    connect(m_retryButton, &QPushButton::clicked, this, &LoginPageView::startHelper);
    connect(m_profile, &WebLoginProfile::releasing, this, &LoginPageView::releaseWebView);
    // Started once the page is in its window, so the helper's window can go over it.
    QTimer::singleShot(0, this, &LoginPageView::startHelper);
}

void LoginPageView::startHelper()
{
    // This runs from a queued timer or a click on retry, and the profile may have released the web
    // view before either.
    if (m_controller->isDisposed()) {
        return;
    }
    // While the page is not visible the geometry stays empty and the window id 0, as there is no
    // place on screen to pass on.
    QRect geometry;
    quint64 transientFor = 0;
    if (isVisible()) {
        geometry = QRect(m_webFrame->mapToGlobal(QPoint(0, 0)), m_webFrame->size());
        // Only X11 window ids mean something to another process.
        const QWindow* window = this->window()->windowHandle();
        if (window && QGuiApplication::platformName() == QLatin1String("xcb")) {
            transientFor = window->winId();
        }
    }
    // The helper's web view is created now: the flow starts over on it.
    m_helper = m_profile->startHelper(*m_controller, m_controller, geometry, transientFor);
    // Connected before load, so that state changes it causes reach the page. A state reached while
    // the helper was being created is picked up by the direct call to updateHelperState below.
    connect(m_helper.get(), &WebLoginHelper::stateChanged, this, &LoginPageView::updateHelperState);
    // The browser is attached before the load, so the controller already has it when the login
    // page begins to load.
    m_controller->attachBrowser(m_helper.get());
    m_helper->load(m_controller->loginUri());
    updateHelperState();
}

void LoginPageView::updateHelperState()
{
    // No helper counts as starting, which shows the running text and no retry button.
    const WebLoginHelper::State state =
        m_helper ? m_helper->state() : WebLoginHelper::State::starting;
    switch (state) {
    case WebLoginHelper::State::starting:
    case WebLoginHelper::State::running:
        m_helperState->setText(helperRunningText);
        break;
    case WebLoginHelper::State::closed:
        m_helperState->setText(helperClosedText);
        break;
    case WebLoginHelper::State::failed:
        m_helperState->setText(helperFailedText);
        break;
    case WebLoginHelper::State::missing:
        m_helperState->setText(helperMissingText);
        break;
    }
    // True for closed, failed and missing, the states in which a retry makes sense.
    const bool gone =
        state != WebLoginHelper::State::starting && state != WebLoginHelper::State::running;
    // Must come before applyStyle, which reads the retry button's visibility to choose between the
    // error colour and the normal one.
    m_retryButton->setVisible(gone);
    applyStyle();
}

LoginPageView::~LoginPageView()
{
    // Done in the destructor body, because the helper member would otherwise be destroyed before
    // the controller, a child object that the QObject base deletes later and that has been given a
    // raw pointer to the helper.
    releaseWebView();
}

void LoginPageView::releaseWebView()
{
    // The controller goes first, while the helper attached to it still exists. This method can run
    // twice, once for the profile's signal and once from the destructor, so both steps are reached
    // again on a controller already disposed and a helper already null.
    m_controller->dispose();
    // The helper ends with the page, and its memory with it.
    m_helper.reset();
}

void LoginPageView::updateButtons()
{
    // The three buttons share one state, so neither a reload nor a restart can be clicked in the
    // middle of a sync.
    const bool enabled = !m_controller->isSyncing();
    for (QPushButton* button : {m_syncButton, m_reloadButton, m_restartButton}) {
        button->setEnabled(enabled);
    }
}

void LoginPageView::updateSpinner()
{
    if (m_controller->isSyncing()) {
        m_spinner->start();
        return;
    }
    m_spinner->stop();
    // Puts the cookie glyph back in place of the last spinner frame. It relies on isSyncing()
    // being false by now, since applyStyle leaves the icon alone during a sync.
    applyStyle();
}

void LoginPageView::updateProgress()
{
    // The bar shows only while a page loads, with its progress: an idle page draws nothing
    // over and over.
    const bool loading = m_controller->isLoading();
    if (loading) {
        // Set before the bar appears, so it does not show the value of an earlier load first.
        m_progress->setValue(m_controller->progress());
    }
    m_progress->setVisible(loading);
}

void LoginPageView::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_hint->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
    setTextColor(m_hint, scheme.onSurface);
    m_status->setFont(PelorandThemeContext::font(this, TextRole::bodySmall));
    setTextColor(m_status, scheme.onSurfaceVariant);
    // isVisibleTo asks whether the button would show if the page were shown. Plain isVisible would
    // be false on a page not yet on screen, and a failure would get the normal colour.
    const bool gone = m_retryButton->isVisibleTo(this);
    m_helperState->setFont(PelorandThemeContext::font(this, TextRole::bodyLarge));
    setTextColor(m_helperState, gone ? scheme.error : scheme.onSurfaceVariant);
    const QColor disabled = withAlpha(scheme.onSurface, 0.38);
    // During a sync the icon belongs to the spinner animation; setting the glyph here would make
    // it flash until the next tick.
    if (!m_controller->isSyncing()) {
        m_syncButton->setIcon(glyphIcon(appIcons::cookie, scheme.onPrimary, disabled));
    }
    m_reloadButton->setIcon(glyphIcon(appIcons::refresh, scheme.primary, disabled));
    m_restartButton->setIcon(glyphIcon(appIcons::restart, scheme.primary, disabled));
}
