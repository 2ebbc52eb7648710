#include "widgets/gift/reply_gift_sheet_view.h"

#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/detach.h"
#include "utils/text_rules.h"
#include "widgets/common/theme_hook.h"
#include "widgets/gift/reply_gift_grid.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kHeaderGap = 12;
constexpr int kSectionGap = 10;
constexpr int kButtonIconSize = 18;

int s_statusDurationMs = ReplyGiftSheetView::kStatusDurationMs;

} // namespace

ReplyGiftSheetView::ReplyGiftSheetView(const QList<ThreadGift>& gifts, const QString& balanceText,
                                       QString initialMessage, Give give, RefreshBalance refresh,
                                       ImageLoader* images, QWidget* parent)
    : QWidget(parent)
    , m_give(std::move(give))
    , m_refresh(std::move(refresh))
    , m_initialMessage(std::move(initialMessage))
    , m_statusArea(new ReplyGiftStatusArea(this))
    , m_balancePill(new HcoinBalancePill(this))
    , m_grid(new ReplyGiftGrid(gifts, images, this))
    , m_viewReceived(new QPushButton(QStringLiteral("查看该回复收到的所有礼物"), this))
    , m_statusTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("reply-gift-sheet-content"));
    m_statusTimer->setSingleShot(true);
    connect(m_statusTimer, &QTimer::timeout, this, [this] { m_statusArea->setStatus({}); });

    m_viewReceived->setObjectName(QStringLiteral("reply-gift-view-received-button"));
    m_viewReceived->setCursor(Qt::PointingHandCursor);
    m_viewReceived->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setButtonVariant(m_viewReceived, ButtonVariant::tonal);
    connect(m_viewReceived, &QPushButton::clicked, this,
            &ReplyGiftSheetView::viewReceivedRequested);

    connect(m_grid, &ReplyGiftGrid::giftClicked, this, [this](const ThreadGift& gift) {
        if (!m_busy) {
            detach(giveGift(gift), this, QStringLiteral("give a gift"));
        }
    });

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(kHeaderGap);
    header->addWidget(m_statusArea, 1);
    header->addWidget(m_balancePill, 0, Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSectionGap);
    layout->addLayout(header);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_viewReceived);

    setBalanceText(balanceText);
    followTheme(this, [this] { applyStyle(); });
}

void ReplyGiftSheetView::setStatusDurationMs(int durationMs)
{
    s_statusDurationMs = durationMs;
}

int ReplyGiftSheetView::statusDurationMs()
{
    return s_statusDurationMs;
}

void ReplyGiftSheetView::applyStyle()
{
    m_viewReceived->setIcon(appIcons::icon(
        appIcons::giftOutline, PelorandThemeContext::colorScheme(this).onSecondaryContainer,
        kButtonIconSize));
}

const std::optional<GiftStatus>& ReplyGiftSheetView::status() const
{
    return m_statusArea->status();
}

void ReplyGiftSheetView::showStatus(const QString& message, GiftStatusTone tone)
{
    const QString shown = text::trimmed(message);
    if (shown.isEmpty()) {
        return;
    }
    m_statusTimer->stop();
    m_statusArea->setStatus(GiftStatus{shown, tone});
    m_statusTimer->start(s_statusDurationMs);
}

void ReplyGiftSheetView::setBalanceText(const QString& balance)
{
    m_balanceText = balance;
    m_balancePill->setBalanceText(balance);
}

void ReplyGiftSheetView::setBusy(bool busy)
{
    m_busy = busy;
    m_grid->setBusy(busy);
}

void ReplyGiftSheetView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_initialMessageScheduled) {
        m_initialMessageScheduled = true;
        QTimer::singleShot(0, this, [this] { showInitialMessageIfNeeded(); });
    }
}

void ReplyGiftSheetView::showInitialMessageIfNeeded()
{
    if (m_initialMessageShown || text::trimmed(m_initialMessage).isEmpty() || !isVisible()) {
        return;
    }
    m_initialMessageShown = true;
    showStatus(m_initialMessage, GiftStatusTone::error);
}

QCoro::Task<> ReplyGiftSheetView::giveGift(ThreadGift gift)
{
    if (m_busy) {
        co_return;
    }
    setBusy(true);
    QPointer<ReplyGiftSheetView> guard(this);
    // Copies: the sheet may close while they run.
    const Give give = m_give;
    const RefreshBalance refresh = m_refresh;
    try {
        const Result<QString> given = co_await give(gift);
        if (!guard) {
            co_return;
        }
        if (given.isFailure() && !text::trimmed(given.message()).isEmpty()) {
            showStatus(given.message(), GiftStatusTone::error);
            setBusy(false);
            co_return;
        }
        if (given.isSuccess()) {
            const QString said = text::trimmed(given.data());
            showStatus(said.isEmpty() ? defaultSuccessText : said, GiftStatusTone::success);
        }
        const Result<qint64> balance = co_await refresh(true);
        if (!guard) {
            co_return;
        }
        if (balance.isSuccess()) {
            setBalanceText(QString::number(balance.data()));
        } else if (!text::trimmed(balance.message()).isEmpty()) {
            showStatus(balance.message(), GiftStatusTone::error);
        }
        setBusy(false);
    } catch (...) {
        if (guard) {
            setBusy(false);
        }
        throw;
    }
}
