/*
 * Shows a coin balance with a refresh and a receive button, and keeps both in step with a view
 * model that the card owns. Clicks go to the model; its changed signal leads back to sync(), which
 * is the one place that turns model state into enabled buttons, spinners, balance and status.
 * sync() relies on applyStyle() for the icons, which depend on the running action as well as on
 * the theme, and on placeSpinners() for the spinners, which sit on the buttons outside any layout.
 * The model's login and message requests are passed on as the card's own signals.
 */
#include "widgets/user/hcoin_asset_card.h"

#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/detach.h"
#include "viewModels/gift/hcoin_asset_view_model.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/cross_fade_switcher.h"
#include "widgets/common/outlined_card.h"
#include "widgets/common/pill_badge.h"
#include "widgets/common/rounded_glyph_box.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The spinner sizes serve both to make the spinners and to centre them in placeSpinners().
constexpr int kRefreshSpinner = 18;
constexpr int kReceiveSpinner = 16;
constexpr int kIconSize = 18;
constexpr double kCardRadius = 24;

PillBadge::Look statusBadgeLook()
{
    PillBadge::Look look;
    look.fill = &ColorScheme::tertiaryContainer;
    look.ink = &ColorScheme::onTertiaryContainer;
    look.glyph = appIcons::check;
    look.iconSize = 16;
    look.paddingY = 4;
    return look;
}

// Changes one role in a copy of the label's own palette, so its other colours stay as they are.
// QLabel draws plain text in WindowText.
void setLabelColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

// The model must not be null: the constructor reads from it and becomes its parent, so it is
// deleted with the card. Members are initialised in the order of their declaration, which puts
// each button before the spinner that is its child.
HcoinAssetCard::HcoinAssetCard(HcoinAssetViewModel* model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_refresh(new QToolButton)
    , m_refreshSpinner(new CircularSpinner(kRefreshSpinner, m_refresh))
    , m_receive(new QPushButton(QStringLiteral("领取")))
    , m_receiveSpinner(new CircularSpinner(kReceiveSpinner, m_receive))
    , m_status(new CrossFadeSwitcher(kStatusFadeMs))
    , m_statusEmpty(new QWidget)
    , m_statusBadge(new PillBadge(QString(), statusBadgeLook()))
    , m_balance(new CrossFadeSwitcher(kBalanceFadeMs))
    , m_balanceLabels{new QLabel, new QLabel}
    , m_heldLabel(new QLabel(QStringLiteral("当前持有")))
    , m_title(new ClampedLabel(TextRole::titleMedium, &ColorScheme::onSurface, 1))
{
    setObjectName(QStringLiteral("me-feature-hcoin"));
    m_model->setParent(this);
    RoundedGlyphBox::Look tile;
    tile.boxSize = 40;
    tile.radius = 12;
    tile.iconSize = 22;
    tile.fill = &ColorScheme::secondaryContainer;
    tile.ink = &ColorScheme::secondary;
    auto* coin = new RoundedGlyphBox(appIcons::circleMultipleOutline, QStringLiteral("H币"), tile);
    m_title->setDisplayText(QStringLiteral("H币"));
    m_title->setWeight(QFont::Bold);

    m_refresh->setObjectName(QStringLiteral("me-hcoin-refresh-button"));
    m_refresh->setToolTip(QStringLiteral("刷新"));
    m_refresh->setAccessibleName(QStringLiteral("刷新"));
    m_refresh->setAutoRaise(true);
    m_refresh->setIconSize(QSize(kIconSize + 4, kIconSize + 4));
    m_refresh->setFixedSize(40, 40);
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refreshSpinner->setStrokeWidth(2);
    m_refreshSpinner->hide();

    m_statusEmpty->setObjectName(QStringLiteral("me-hcoin-receive-status-empty"));
    m_statusBadge->setObjectName(QStringLiteral("me-hcoin-receive-status-success"));
    m_statusBadge->setMaximumWidth(kStatusMaxWidth);
    m_status->setSlideFraction(kStatusSlideFraction);
    // The order of the pages matters: sync() selects 0 for no status and 1 for the badge.
    m_status->addPage(m_statusEmpty);
    m_status->addPage(m_statusBadge);
    m_status->setCurrentIndex(0);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(coin);
    head->addWidget(m_title);
    head->addStretch(1);
    head->addWidget(m_status, 0, Qt::AlignVCenter);
    head->addWidget(m_refresh);

    m_heldLabel->setObjectName(QStringLiteral("me-hcoin-balance-label"));
    for (QLabel* label : m_balanceLabels) {
        label->setTextFormat(Qt::PlainText);
        m_balance->addPage(label);
    }
    // The first label gets the balance before the first sync(), which then finds the text
    // unchanged and starts no fade when the card is made.
    m_balanceLabels[0]->setText(m_model->balanceDisplay());
    m_balanceLabels[0]->setObjectName(QStringLiteral("me-hcoin-balance-") +
                                      m_model->balanceDisplay());
    m_balance->setCurrentIndex(0);

    m_receive->setObjectName(QStringLiteral("me-hcoin-receive-button"));
    setButtonVariant(m_receive, ButtonVariant::filled);
    m_receive->setCursor(Qt::PointingHandCursor);
    m_receive->setMinimumHeight(44);
    m_receiveSpinner->setStrokeWidth(2);
    m_receiveSpinner->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(6);
    column->addLayout(head);
    column->addSpacing(8);
    column->addWidget(m_heldLabel);
    column->addWidget(m_balance, 0, Qt::AlignLeft);
    column->addSpacing(12);
    column->addWidget(m_receive);

    connect(m_refresh, &QToolButton::clicked, this, [this] {
        detach(m_model->refreshTapped(), this, QStringLiteral("refresh the Hcoin balance"));
    });
    connect(m_receive, &QPushButton::clicked, this,
            [this] { detach(m_model->receiveTapped(), this, QStringLiteral("receive Hcoin")); });
    connect(m_model, &ChangeNotifier::changed, this, &HcoinAssetCard::sync);
    connect(m_model, &HcoinAssetViewModel::loginRequested, this, &HcoinAssetCard::loginRequested);
    connect(m_model, &HcoinAssetViewModel::messageRequested, this,
            &HcoinAssetCard::messageRequested);
    // Both calls come last, as they need the widgets, the layout and the first balance text in
    // place.
    applyStyle();
    sync();
}

void HcoinAssetCard::setAccount(bool isAuthenticated, std::optional<QString> puid)
{
    m_model->setAccount(isAuthenticated, std::move(puid));
}

QLabel* HcoinAssetCard::balanceLabel() const
{
    // The switcher's index is held at 0 or above so that it can't reach before the start of the
    // array.
    return m_balanceLabels[std::max(0, m_balance->currentIndex())];
}

void HcoinAssetCard::sync()
{
    // Both buttons follow the same condition, so while the model can't act neither of them takes a
    // click.
    const bool idle = m_model->canAct();
    m_refresh->setEnabled(idle);
    m_receive->setEnabled(idle);
    m_refreshSpinner->setVisible(m_model->isRefreshing());
    m_receiveSpinner->setVisible(m_model->isReceiving());
    applyStyle();

    const QString display = m_model->balanceDisplay();
    if (balanceLabel()->text() != display) {
        // The two labels take turns, so the old balance stays readable while the new one fades in.
        // If label 0 shows "10" and the model now says "25", next is 1 - 0 = 1: label 1 gets "25"
        // and is brought in. The following change goes back to label 0.
        const int next = 1 - std::max(0, m_balance->currentIndex());
        m_balanceLabels[next]->setText(display);
        m_balanceLabels[next]->setObjectName(QStringLiteral("me-hcoin-balance-") + display);
        // Clears the name of the outgoing label, so that only the label in use carries a balance
        // name. This has to precede the switch, while balanceLabel() still returns the old one.
        balanceLabel()->setObjectName(QString());
        m_balance->setCurrentIndex(next);
    }
    const std::optional<QString>& status = m_model->receiveStatus();
    // Without a status the badge keeps its last text, so it fades out with its words instead of
    // going blank first.
    if (status) {
        m_statusBadge->setText(*status);
    }
    const int statusPage = status ? 1 : 0;
    if (m_status->currentIndex() != statusPage) {
        m_status->setCurrentIndex(statusPage);
    }
    placeSpinners();
}

void HcoinAssetCard::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_refresh->setIcon(
        m_model->isRefreshing()
            ? QIcon()
            : appIcons::icon(appIcons::refresh, scheme.onSurfaceVariant, kIconSize + 4));
    if (m_model->isReceiving()) {
        // A transparent pixmap keeps room for an icon beside the text, and the spinner turns in
        // that room. An empty icon would let the button centre the text alone, under the spinner.
        QPixmap blank(kReceiveSpinner, kReceiveSpinner);
        blank.fill(Qt::transparent);
        m_receive->setIcon(QIcon(blank));
    } else {
        m_receive->setIcon(appIcons::icon(appIcons::download, scheme.onPrimary, kIconSize));
    }
    m_receiveSpinner->setColor(scheme.onPrimary);
    m_heldLabel->setFont(PelorandThemeContext::font(this, TextRole::labelLarge));
    setLabelColor(m_heldLabel, scheme.onSurfaceVariant);
    QFont balanceFont = PelorandThemeContext::font(this, TextRole::headlineMedium);
    balanceFont.setWeight(QFont::Bold);
    for (QLabel* label : m_balanceLabels) {
        label->setFont(balanceFont);
        setLabelColor(label, scheme.onSurface);
    }
}

void HcoinAssetCard::placeSpinners()
{
    m_refreshSpinner->move((m_refresh->width() - kRefreshSpinner) / 2,
                           (m_refresh->height() - kRefreshSpinner) / 2);
    // Where the button draws its icon: at the start of the centred icon and text.
    const QFontMetrics metrics(m_receive->font());
    // Spinner, an 8 px gap and the text are centred as one block. With a text 28 px wide, content
    // is 16 + 8 + 28 = 52, so on a 300 px button the spinner starts at (300 - 52) / 2 = 124. On a
    // button narrower than the block it stays at the left edge.
    const int content = kReceiveSpinner + 8 + metrics.horizontalAdvance(m_receive->text());
    m_receiveSpinner->move(std::max(0, (m_receive->width() - content) / 2),
                           (m_receive->height() - kReceiveSpinner) / 2);
}

void HcoinAssetCard::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    paintOutlinedCard(painter, rect(), scheme, kCardRadius);
}

void HcoinAssetCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout has handled the resize before this handler runs, so the buttons already have
    // their new sizes.
    placeSpinners();
}

void HcoinAssetCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // Icons and label colours are computed values that don't follow the theme by themselves.
        // The palette changes made here go to the child labels, so they don't call this handler
        // again.
        applyStyle();
    }
}
