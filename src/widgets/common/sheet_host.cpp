/*
 * Builds a card at the bottom of a dialog, slides and fades it in and out, and hands its result to
 * an awaiting caller. One number, m_progress, drives the movement: animateTo() changes it,
 * setProgress() turns it into opacity, and cardGeometry() turns it into an offset. Closing has two
 * stages: done() marks the sheet as closing and starts the way back, and finishClosing() calls the
 * base class's done() once the slide is over, or at once when nothing is animated. The chosen
 * value is stored before accept() and dropped by any other result.
 */
#include "widgets/common/sheet_host.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "utils/ready_task.h"
#include "widgets/common/dialog_finish_waiter.h"
#include "widgets/common/sheet_list_tile.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/theme_hook.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCardRadius = 24;
constexpr double kBorderOpacity = 0.42;
constexpr int kHandleWidth = 36;
constexpr int kHandleHeight = 4;
constexpr double kHandleOpacity = 0.70;
constexpr int kHandleGap = 16;
constexpr int kTitleGap = 12;
constexpr int kTileGap = 8;
// The fade ends when the slide has gone this far.
constexpr double kFadeShare = 0.7;

// Shared by all sheets; animates() also asks for the sheet's own m_animated, so either one
// switches the slide off.
bool s_animationsEnabled = true;

// The small bar at the top of a sheet.
class SheetDragHandle final : public QWidget {
public:
    explicit SheetDragHandle(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(kHandleWidth, kHandleHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(
            withAlpha(PelorandThemeContext::colorScheme(this).outlineVariant, kHandleOpacity));
        painter.drawRoundedRect(QRectF(rect()), kHandleHeight / 2.0, kHandleHeight / 2.0);
    }
};

} // namespace

SheetHost::SheetHost(QWidget* context, const QString& name, Cover cover)
    : AppDialog(context, cover)
    , m_name(name)
{
    setObjectName(name + QStringLiteral("-host"));
    card()->setObjectName(name);
    QVBoxLayout* layout = cardLayout();
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(0);

    m_handle = new SheetDragHandle(card());
    m_handle->setObjectName(name + QStringLiteral("-handle"));
    layout->addWidget(m_handle, 0, Qt::AlignHCenter);
    m_handleGap = new QSpacerItem(0, kHandleGap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addSpacerItem(m_handleGap);

    m_title = new QLabel(card());
    m_title->setObjectName(name + QStringLiteral("-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    // The gap under the title is the label's own margin, so it goes away with the label when there
    // is no title.
    m_title->setContentsMargins(0, 0, 0, kTitleGap);
    m_title->hide();
    layout->addWidget(m_title);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(kTileGap);
    layout->addLayout(m_body, 1);

    new SnackBarHost(this);
    // applyStyle() works on m_title, so it is hooked up only after the label exists.
    followTheme(this, [this] { applyStyle(); });
}

void SheetHost::setAnimationsEnabled(bool enabled)
{
    s_animationsEnabled = enabled;
}

bool SheetHost::animationsEnabled()
{
    return s_animationsEnabled;
}

void SheetHost::setAnimated(bool animated)
{
    m_animated = animated;
}

void SheetHost::setDurations(int openMs, int closeMs)
{
    m_openMs = openMs;
    m_closeMs = closeMs;
}

bool SheetHost::animates() const
{
    return s_animationsEnabled && m_animated;
}

void SheetHost::applyStyle()
{
    QFont font = PelorandThemeContext::font(this, TextRole::titleMedium);
    font.setWeight(QFont::Bold);
    m_title->setFont(font);
    setTextColor(m_title, PelorandThemeContext::colorScheme(this).onSurface);
}

void SheetHost::setFrame(const Frame& frame)
{
    m_frame = frame;
    placeCard();
}

void SheetHost::setTitle(const QString& title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    setAccessibleName(title);
}

void SheetHost::setBareCard(bool bare)
{
    m_handle->setVisible(!bare);
    // Hiding the handle does not take away the spacer below it, so the spacer is shrunk
    // separately. The layout does not notice changeSize() by itself, hence the invalidate() at the
    // end.
    m_handleGap->changeSize(0, bare ? 0 : kHandleGap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (bare) {
        cardLayout()->setContentsMargins(0, 0, 0, 0);
    } else {
        cardLayout()->setContentsMargins(16, 12, 16, 16);
    }
    cardLayout()->invalidate();
}

void SheetHost::setBackHandler(std::function<bool()> handler)
{
    m_backHandler = std::move(handler);
}

void SheetHost::handleBack()
{
    // Once closing has begun the handler is no longer asked, so it cannot navigate inside a sheet
    // that is on its way out.
    if (m_backHandler && !m_closing) {
        // A copy: the handler may replace itself.
        const std::function<bool()> handler = m_backHandler;
        if (handler()) {
            return;
        }
    }
    reject();
}

void SheetHost::mousePressEvent(QMouseEvent* event)
{
    // Only presses outside the card, and only when the barrier does not simply close, are dealt
    // with here. They are accepted even when nothing is to happen; the rest is left to AppDialog.
    if (m_barrierClick != BarrierClick::close &&
        !card()->geometry().contains(event->position().toPoint())) {
        event->accept();
        if (m_barrierClick == BarrierClick::back) {
            handleBack();
        }
        return;
    }
    AppDialog::mousePressEvent(event);
}

void SheetHost::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        handleBack();
        return;
    }
    AppDialog::keyPressEvent(event);
}

SheetListTile* SheetHost::addAction(const SheetAction& action)
{
    auto* tile = new SheetListTile(action.icon, action.title, card());
    tile->setObjectName(action.key);
    tile->setSubtitle(action.subtitle);
    tile->setDestructive(action.destructive);
    tile->setEnabled(action.enabled);
    tile->setSelected(action.selected);
    m_body->addWidget(tile);
    // Whether the tile closes the sheet is asked at the click, so the caller may still change it
    // on the tile that addAction() returns.
    connect(tile, &QAbstractButton::clicked, this, [this, tile, key = action.key] {
        if (tile->closesSheet()) {
            closeWith(key);
        }
    });
    return tile;
}

void SheetHost::addContent(QWidget* content, int stretch)
{
    content->setParent(card());
    m_body->addWidget(content, stretch);
    // setParent() hides a widget, so it has to be shown again; content that was hidden on purpose
    // becomes visible as well.
    content->show();
}

void SheetHost::closeWith(const QVariant& value)
{
    // The first value stands: a second click during the closing slide cannot replace it.
    if (m_closing) {
        return;
    }
    m_value = value;
    accept();
}

QRect SheetHost::restingCardGeometry(const Frame& frame, QSize window, int wantedHeight)
{
    // With the default frame in a window of 800 by 600 the card is 420 wide and has 600 - 12 - 16
    // = 572 of room. Content asking for 700 is cut to 572, which puts the card at x 190 and y 12,
    // exactly the top gap. In a very small window width and room stop at 0, which also keeps the
    // clamp's bounds in order.
    const int width = std::max(0, std::min(frame.maxWidth, window.width() - 2 * frame.margin));
    const int room = std::max(0, window.height() - frame.topGap - frame.bottom());
    const int asked =
        frame.heightFactor > 0
            ? std::max(frame.minHeight, int(std::lround(frame.heightFactor * window.height())))
            : wantedHeight;
    const int height = std::clamp(asked, 0, room);
    return {(window.width() - width) / 2, window.height() - frame.bottom() - height, width, height};
}

QRect SheetHost::cardGeometry() const
{
    // The same width as in restingCardGeometry(), worked out here first because the height of
    // wrapped content depends on it. The two formulas must stay alike, or the card is measured at
    // one width and placed at another.
    const int width = std::max(0, std::min(m_frame.maxWidth, this->width() - 2 * m_frame.margin));
    const QWidget* content = card();
    const int wanted = std::max(content->hasHeightForWidth() ? content->heightForWidth(width)
                                                             : content->sizeHint().height(),
                                content->minimumSizeHint().height());
    const QRect resting = restingCardGeometry(m_frame, size(), wanted);
    // Below the window's edge at 0, in place at 1.
    const int offset =
        int(std::lround((1.0 - m_progress) * double(resting.height() + m_frame.bottom())));
    // A card 300 high with 16 below it, at progress 0.25, is moved down by 0.75 * 316 = 237.
    return resting.translated(0, offset);
}

QColor SheetHost::barrierColor() const
{
    return PelorandThemeContext::semanticColors(this).scrim;
}

AppDialog::CardLook SheetHost::cardLook() const
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    return {scheme.surfaceContainerLow, m_frame.radius.value_or(kCardRadius),
            withAlpha(scheme.outlineVariant, kBorderOpacity), m_frame.squareBottom};
}

void SheetHost::setProgress(double progress)
{
    m_progress = progress;
    // Progress 0.35 gives half opacity, and from 0.7 on the sheet is opaque while the card still
    // slides.
    if (m_fade) {
        m_fade->setOpacity(std::min(1.0, progress / kFadeShare));
    }
    placeCard();
}

void SheetHost::animateTo(double target, int durationMs)
{
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        connect(m_animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { setProgress(value.toDouble()); });
        // One animation serves both directions, so its end is told apart by m_closing.
        connect(m_animation, &QVariantAnimation::finished, this, [this] {
            if (m_closing) {
                finishClosing(m_closingResult);
            } else if (m_fade) {
                // Fully shown: paint directly again.
                setGraphicsEffect(nullptr);
                // Removing the effect deletes it, so the pointer is cleared with it; setProgress()
                // and animateTo() test that pointer.
                m_fade = nullptr;
            }
        });
    }
    // stop() does not emit finished, so turning round in mid-slide does not run the handler above.
    m_animation->stop();
    // A sheet closed while still opening keeps its effect, and fadeStarted is not emitted a second
    // time.
    if (!m_fade) {
        m_fade = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(m_fade);
        Q_EMIT fadeStarted();
    }
    const double distance = std::abs(target - m_progress);
    // The time shrinks with the way left: closing from progress 0.5 at 180 ms for the whole way
    // takes 90 ms.
    m_animation->setDuration(std::max(1, int(std::lround(durationMs * distance))));
    m_animation->setEasingCurve(target > m_progress ? QEasingCurve::OutCubic
                                                    : QEasingCurve::InCubic);
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(target);
    // Gives a new effect the opacity of the current progress before the first step, so that an
    // opening sheet does not start out opaque.
    setProgress(m_progress);
    m_animation->start();
}

void SheetHost::showEvent(QShowEvent* event)
{
    // A sheet hidden while open keeps m_open, so showing it again leaves its value and progress
    // alone. For a real opening the progress is set before the base class handles the event, so a
    // card geometry read there is already the starting one.
    const bool opening = !m_open;
    const bool animate = opening && animates();
    if (opening) {
        m_open = true;
        m_closing = false;
        m_value.reset();
        m_progress = animate ? 0.0 : 1.0;
    }
    AppDialog::showEvent(event);
    if (animate) {
        animateTo(1.0, m_openMs);
    }
}

void SheetHost::done(int result)
{
    if (m_closing) {
        return;
    }
    m_closing = true;
    if (result != Accepted) {
        m_value.reset();
    }
    // A sheet that is not visible has nothing to slide, so it finishes at once. Otherwise the
    // result waits in m_closingResult until the animation ends.
    if (!isVisible() || !animates()) {
        finishClosing(result);
        return;
    }
    m_closingResult = result;
    animateTo(0.0, m_closeMs);
}

void SheetHost::finishClosing(int result)
{
    if (m_animation) {
        m_animation->stop();
    }
    if (m_fade) {
        setGraphicsEffect(nullptr);
        m_fade = nullptr;
    }
    // Cleared before the base class's done(), so that showing the sheet again from there on counts
    // as a new opening. m_closing stays set until then.
    m_open = false;
    AppDialog::done(result);
}

QCoro::Task<std::optional<QVariant>> SheetHost::openAndWait()
{
    open();
    // The sheet may be destroyed during the wait, so the continuation reaches it through a guarded
    // pointer and answers none when it is gone. The value is copied out before deleteLater().
    return DialogFinishWaiter::wait(this).then(
        [guard = QPointer<SheetHost>(this)](std::optional<int> code) -> std::optional<QVariant> {
            if (!guard) {
                return std::nullopt;
            }
            std::optional<QVariant> value = code == Accepted ? guard->m_value : std::nullopt;
            guard->deleteLater();
            return value;
        });
}

QCoro::Task<std::optional<QString>> SheetHost::showActions(QWidget* context, QString title,
                                                           QList<SheetAction> actions, QString name)
{
    // The result is ready at once and no sheet is created.
    if (!context || actions.isEmpty()) {
        return readyTask(std::optional<QString>());
    }
    auto* sheet = new SheetHost(context, name);
    sheet->setTitle(title);
    for (const SheetAction& action : std::as_const(actions)) {
        sheet->addAction(action);
    }
    return sheet->openAndWait().then([](std::optional<QVariant> value) -> std::optional<QString> {
        if (!value) {
            return std::nullopt;
        }
        return value->toString();
    });
}
