/*
 * Shows a page chip and up to four jump buttons, which are made once and only refilled afterwards.
 * New options and theme changes both go through applyOptions, which writes texts, fonts and
 * enabled states to the children and then lays them out. The geometry comes from one const method,
 * place: heightForWidth and sizeHint take its height and relayout applies its rectangles, so the
 * reported height and the actual layout agree. Clicks look up their callback in the current
 * options, so new options need no new connections.
 */
#include "widgets/thread/thread_pagination_bar.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "theme/theme_style_sheets.h"
#include "widgets/common/theme_hook.h"

#include <QFocusEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPadding = 8;
constexpr int kChipGap = 10;
constexpr int kGap = 10;
constexpr int kChipHeight = 36;
constexpr double kButtonRadius = 12;
constexpr int kButtonPadding = 16;
constexpr int kIconSize = 18;
constexpr int kIconGap = 8;
constexpr double kDisabledOpacity = 0.45;

// Used for measuring as well as painting, so that a label measured with this font also fits when
// drawn.
QFont boldFont(const QWidget* widget)
{
    QFont font = PelorandThemeContext::font(widget, TextRole::labelLarge);
    font.setBold(true);
    return font;
}

// The page chip: a bold label on a pill.
class PageChip final : public QLabel {
public:
    explicit PageChip(QWidget* parent)
        : QLabel(parent)
    {
        setAlignment(Qt::AlignCenter);
        setTextFormat(Qt::PlainText);
    }

    QSize sizeHint() const override
    {
        // Measures with the widget's own font, so text and font must be set before the chip is
        // laid out. The label gets 16 px on each side: 50 px of text give a chip of 82 by 36.
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 32, kChipHeight};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.primaryContainer);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The radius is half the box height, which makes both ends full half circles: a chip 36
        // high leaves a box of 35 and a radius of 17.5.
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.setPen(scheme.onPrimaryContainer);
        painter.setFont(font());
        painter.drawText(box, Qt::AlignCenter, text());
    }
};

// A compact tonal button with an icon before its label, at least 104 by 42 with corners of 12.
// Disabled it sits on the highest surface container with its content at 45 % and shows no
// hover or press.
class JumpButton final : public QPushButton {
public:
    JumpButton(const QString& objectName, appIcons::Glyph glyph, QWidget* parent)
        : QPushButton(parent)
        , m_glyph(glyph)
    {
        setObjectName(objectName);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the button when the pointer enters or leaves, which the underMouse()
        // test in paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        ThemeStyleSheets::leaveOut(this);
        // A click leaves the focus where it was, so the reader's keys go on scrolling the page.
        setFocusPolicy(Qt::TabFocus);
    }

    // Measured again only when the label or the font changes: the bar asks for it on every
    // layout.
    QSize sizeHint() const override
    {
        const QString label = text();
        if (m_hint.isEmpty() || label != m_hintLabel) {
            const QFontMetricsF metrics(boldFont(this));
            // The label width is rounded up so that the last fraction of a pixel is not lost. A 60
            // px label gives 16 + 18 + 8 + 60 + 16 = 118; a 30 px label gives 88, which the
            // minimum raises to 104.
            const int width = kButtonPadding + kIconSize + kIconGap +
                              int(std::ceil(metrics.horizontalAdvance(label))) + kButtonPadding;
            m_hint = {std::max(ThreadPaginationBar::kButtonMinWidth, width),
                      ThreadPaginationBar::kButtonHeight};
            m_hintLabel = label;
        }
        return m_hint;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || isThemeChangeEvent(event)) {
            // An empty hint marks the measurement as stale: the label alone would not show that
            // the font has changed.
            m_hint = QSize();
        }
        QPushButton::changeEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        // Kept apart from hasFocus(), because the ring is painted only for focus that came from
        // the keyboard.
        m_keyboardFocus = focusRing::cameFromKeyboard(*this, *event);
        QPushButton::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        m_keyboardFocus = false;
        QPushButton::focusOutEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QColor fill = scheme.secondaryContainer;
        QColor content = scheme.onSecondaryContainer;
        // The order decides which look wins. Pressed is tested before hovered, because the pointer
        // is normally still over a button that is held down.
        if (!isEnabled()) {
            fill = scheme.surfaceContainerHighest;
            content = withAlpha(scheme.onSurface, kDisabledOpacity);
        } else if (isDown()) {
            fill = blendOver(fill, content, stateLayer::pressOpacity);
        } else if (underMouse()) {
            fill = blendOver(fill, content, stateLayer::hoverOpacity);
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, kButtonRadius, kButtonRadius);
        if (isEnabled() && hasFocus() && m_keyboardFocus) {
            focusRing::paint(painter, QRectF(rect()), kButtonRadius, scheme.primary);
        }

        // Icon and label centred together.
        const QFont font = boldFont(this);
        const QFontMetricsF metrics(font);
        // At the hinted width the label always fits: a button 118 wide leaves 118 - 32 - 18 - 8 +
        // 1 = 61 for a 60 px label. A narrower button shortens the label with an ellipsis, and a
        // negative room counts as zero.
        const double labelRoom = width() - 2 * kButtonPadding - kIconSize - kIconGap + 1;
        const QString label = metrics.elidedText(text(), Qt::ElideRight, std::max(0.0, labelRoom));
        const double total = kIconSize + kIconGap + metrics.horizontalAdvance(label);
        // With a 60 px label in 118 px the group is 86 wide and starts at 59 - 43 = 16, exactly
        // the padding. In a button held at the minimum width the spare room is shared by both
        // sides.
        const double left = box.center().x() - total / 2;
        appIcons::paint(painter,
                        QRectF(left, box.center().y() - kIconSize / 2.0, kIconSize, kIconSize),
                        m_glyph, content, kIconSize);
        painter.setFont(font);
        painter.setPen(content);
        painter.drawText(QRectF(left + kIconSize + kIconGap, box.top(),
                                total - kIconSize - kIconGap, box.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, label);
    }

private:
    appIcons::Glyph m_glyph;
    bool m_keyboardFocus = false;
    mutable QSize m_hint;
    mutable QString m_hintLabel;
};

// Takes the action by value: it may give the bar new options while it runs.
void runAction(ThreadPaginationBar::Action action)
{
    // Calling an empty std::function throws, so an absent action has to be skipped.
    if (action) {
        action();
    }
}

} // namespace

// The result of place, in the bar's own coordinates. A last button without a label is not in the
// list, so relayout leaves its geometry alone.
struct ThreadPaginationBar::Placement {
    QRect chip;
    QList<std::pair<QPushButton*, QRect>> buttons;
    int height = 0;
};

ThreadPaginationBar::ThreadPaginationBar(QWidget* parent)
    : ThreadPaginationBar(Options(), parent)
{}

ThreadPaginationBar::ThreadPaginationBar(Options options, QWidget* parent)
    : QWidget(parent)
    , m_chip(new PageChip(this))
    , m_first(new JumpButton(QStringLiteral("thread-pagination-first"), appIcons::pageFirst, this))
    , m_previous(
          new JumpButton(QStringLiteral("thread-pagination-previous"), appIcons::chevronLeft, this))
    , m_next(new JumpButton(QStringLiteral("thread-pagination-next"), appIcons::chevronRight, this))
    , m_last(new JumpButton(QStringLiteral("thread-pagination-last"), appIcons::pageLast, this))
{
    m_chip->setObjectName(QStringLiteral("thread-pagination-page"));
    m_previous->setText(QStringLiteral("上一页"));
    m_next->setText(QStringLiteral("下一页"));
    // The height is not free: it is the one heightForWidth gives for the width, and it grows as
    // buttons wrap onto further rows.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_first, &QPushButton::clicked, this, [this] { runAction(m_options.onFirst); });
    connect(m_previous, &QPushButton::clicked, this, [this] { runAction(m_options.onPrevious); });
    connect(m_next, &QPushButton::clicked, this, [this] { runAction(m_options.onNext); });
    connect(m_last, &QPushButton::clicked, this, [this] { runAction(m_options.onLast); });
    // Stored before the theme hook is set up, because the hook's callback reads the options.
    m_options = std::move(options);
    followTheme(this, [this] { applyOptions(); });
}

ThreadPaginationBar::~ThreadPaginationBar() = default;

void ThreadPaginationBar::setOptions(Options options)
{
    m_options = std::move(options);
    applyOptions();
}

void ThreadPaginationBar::applyOptions()
{
    m_chip->setText(QStringLiteral("第") + QString::number(m_options.page) + QStringLiteral("页"));
    // The chip measures itself with its own font, so this has to come before relayout.
    m_chip->setFont(boldFont(this));
    m_first->setText(m_options.firstLabel);
    m_last->setText(m_options.lastLabel.value_or(QString()));
    // Visibility hangs on the same test as shownButtons and isNarrow, so a hidden button never
    // takes up room in the row. An empty label that is present still shows the button.
    m_last->setVisible(m_options.lastLabel.has_value());
    m_first->setEnabled(bool(m_options.onFirst));
    m_previous->setEnabled(bool(m_options.onPrevious));
    m_next->setEnabled(bool(m_options.onNext));
    m_last->setEnabled(bool(m_options.onLast));
    for (QPushButton* button : {m_first, m_previous, m_next, m_last}) {
        button->update();
    }
    // Both calls are needed. updateGeometry tells the parent layout that the hints may have
    // changed, but a resize event follows only if the bar's size really changes; relayout covers
    // the case where new labels need new positions at the same size.
    updateGeometry();
    relayout();
}

bool ThreadPaginationBar::isNarrow(int width) const
{
    // With a last label 449 is narrow and 450 is not. Without one the three remaining buttons use
    // the wrapping row at any width.
    return width < kNarrowWidth && m_options.lastLabel.has_value();
}

QList<QPushButton*> ThreadPaginationBar::shownButtons() const
{
    QList<QPushButton*> buttons{m_first, m_previous, m_next};
    if (m_options.lastLabel) {
        buttons.append(m_last);
    }
    return buttons;
}

ThreadPaginationBar::Placement ThreadPaginationBar::place(int width) const
{
    Placement placement;
    const QSize chip = m_chip->sizeHint();
    placement.chip =
        QRect(std::max(0, (width - chip.width()) / 2), kPadding, chip.width(), chip.height());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a chip 36 high at y = 8
    // has its bottom at 43, and the buttons start at 43 + 1 + 10 = 54.
    int y = placement.chip.bottom() + 1 + kChipGap;

    if (isNarrow(width)) {
        // Two halves with the gap between; an odd pixel goes to the right one.
        const int half = std::max(0, (width - kGap) / 2);
        // Taking the rest instead of a second half makes the row fill the width exactly: 401
        // splits into 195, a gap of 10 and 196.
        const int rest = std::max(0, width - kGap - half);
        const std::pair<QPushButton*, QPushButton*> rows[] = {{m_previous, m_next},
                                                              {m_first, m_last}};
        for (const auto& [left, right] : rows) {
            placement.buttons.append({left, QRect(0, y, half, kButtonHeight)});
            placement.buttons.append({right, QRect(half + kGap, y, rest, kButtonHeight)});
            y += kButtonHeight + kGap;
        }
        // The loop leaves y one gap below the last row, so that gap is taken off before the bottom
        // padding goes on: 54 + 2 * 52 = 158, and 158 - 10 + 8 = 156.
        placement.height = y - kGap + kPadding;
        return placement;
    }

    // One centred row that wraps where the width runs out.
    QList<QList<QPushButton*>> lines;
    QList<int> lineWidths;
    for (QPushButton* button : shownButtons()) {
        const int buttonWidth = button->sizeHint().width();
        // A button joins the current line only if it fits together with its gap; otherwise it
        // opens a new line, even when it is wider than the bar by itself. Three buttons of 104
        // need 332, so at a width of 330 the third one wraps.
        if (!lines.isEmpty() && lineWidths.back() + kGap + buttonWidth <= width) {
            lines.back().append(button);
            lineWidths.back() += kGap + buttonWidth;
        } else {
            lines.append({button});
            lineWidths.append(buttonWidth);
        }
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each line is centred by itself: a line of 332 in a width of 500 starts at 84. One that
        // is too wide starts at 0.
        int x = std::max(0, (width - lineWidths.at(i)) / 2);
        for (QPushButton* button : lines.at(i)) {
            // A button wider than the bar is cut to the bar's width and then elides its label.
            const int buttonWidth = std::min(button->sizeHint().width(), width);
            placement.buttons.append({button, QRect(x, y, buttonWidth, kButtonHeight)});
            x += buttonWidth + kGap;
        }
        y += kButtonHeight + kGap;
    }
    // As in the narrow form, the gap after the last line is replaced by the padding. One line
    // gives 54 + 52 - 10 + 8 = 104.
    placement.height = y - kGap + kPadding;
    return placement;
}

int ThreadPaginationBar::heightForWidth(int width) const
{
    return place(width).height;
}

QSize ThreadPaginationBar::sizeHint() const
{
    // An unbounded width: one row.
    int width = 0;
    for (QPushButton* button : shownButtons()) {
        // The gap goes in front of every button but the first, for which the sum is still zero.
        width += (width ? kGap : 0) + button->sizeHint().width();
    }
    width = std::max(width, m_chip->sizeHint().width());
    return {width, place(width).height};
}

QSize ThreadPaginationBar::minimumSizeHint() const
{
    // The widest child sets the minimum width, and the height is the one the bar needs at that
    // width.
    int width = m_chip->sizeHint().width();
    for (QPushButton* button : shownButtons()) {
        width = std::max(width, button->sizeHint().width());
    }
    return {width, heightForWidth(width)};
}

void ThreadPaginationBar::relayout()
{
    const Placement placement = place(width());
    m_chip->setGeometry(placement.chip);
    for (const auto& [button, geometry] : placement.buttons) {
        button->setGeometry(geometry);
    }
}

void ThreadPaginationBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}
