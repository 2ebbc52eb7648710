/*
 * Joins the gift grid, the status badge and the balance to the view model. A clicked gift goes to
 * the model, whose changed signal brings render() back to read the balance and the busy state, and
 * whose statusRequested signal puts the outcome into the badge. One single-shot timer clears the
 * badge again. The model is held by reference and must live as long as the view can use it.
 */
#include "widgets/gift/reply_gift_sheet_view.h"

#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/detach.h"
#include "utils/single_line_text.h"
#include "utils/text_rules.h"
#include "viewModels/gift/reply_gift_sheet_view_model.h"
#include "widgets/common/theme_hook.h"
#include "widgets/gift/reply_gift_grid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kHeaderGap = 12;
constexpr int kSectionGap = 10;
constexpr int kButtonIconSize = 18;
// Longest badge text kept; the badge elides what does not fit its width anyway.
constexpr qsizetype kStatusMaxLength = 160;

// Shared by all the views and read when a badge starts, so a change leaves a badge already on show
// with its old time.
int s_statusDurationMs = ReplyGiftSheetView::kStatusDurationMs;

} // namespace

ReplyGiftSheetView::ReplyGiftSheetView(ReplyGiftSheetViewModel& model, ImageLoader* images,
                                       QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_statusArea(new ReplyGiftStatusArea(this))
    , m_balancePill(new HcoinBalancePill(this))
    , m_grid(new ReplyGiftGrid(model.gifts(), images, this))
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
        // Only one gift may be under way; a click that arrives during a send is dropped here.
        if (!m_model.isBusy()) {
            detach(m_model.giveGift(gift), &m_model, QStringLiteral("give a gift"));
        }
    });
    connect(&m_model, &ChangeNotifier::changed, this, &ReplyGiftSheetView::render);
    connect(&m_model, &ReplyGiftSheetViewModel::statusRequested, this,
            [this](const QString& message, bool isError) {
                showStatus(message, isError ? GiftStatusTone::error : GiftStatusTone::success);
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

    // The changed signal tells only of later changes, so the values the model already holds are
    // fetched once here.
    render();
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

// The icon is made in a fixed colour, so a change of theme needs a new icon.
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
    // The forum's sentence on one line, without control or direction marks.
    const QString shown = text::trimmed(text::singleLine(message, kStatusMaxLength));
    // A message with nothing left after trimming leaves the current badge and its timer alone.
    if (shown.isEmpty()) {
        return;
    }
    m_statusTimer->stop();
    m_statusArea->setStatus(GiftStatus{shown, tone});
    // Counts from zero for each message: with 1600 ms, a second message 1000 ms after the first
    // stays until 2600 ms.
    m_statusTimer->start(s_statusDurationMs);
}

bool ReplyGiftSheetView::isBusy() const
{
    return m_model.isBusy();
}

// Reads everything afresh, so it may run at any time and as often as the model signals.
void ReplyGiftSheetView::render()
{
    m_balancePill->setBalanceText(m_model.balanceText());
    m_grid->setBusy(m_model.isBusy());
}

void ReplyGiftSheetView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown more than once, but only the first time schedules the message. The
    // zero timer waits for the event loop, by when the view is on screen and the badge can animate
    // in.
    if (!m_initialMessageScheduled) {
        m_initialMessageScheduled = true;
        QTimer::singleShot(0, this, [this] { showInitialMessageIfNeeded(); });
    }
}

void ReplyGiftSheetView::showInitialMessageIfNeeded()
{
    const QString message = m_model.initialMessage();
    // The view may have been hidden between the scheduling and this call.
    if (m_initialMessageShown || text::trimmed(message).isEmpty() || !isVisible()) {
        return;
    }
    m_initialMessageShown = true;
    showStatus(message, GiftStatusTone::error);
}
