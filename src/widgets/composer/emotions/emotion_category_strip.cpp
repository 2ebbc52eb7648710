/*
 * Shows the emotion categories as a row of chips inside a scroll area whose own bars are hidden.
 * setCategories() rebuilds the chips only when their signature differs, marks the shown one and
 * queues a sync that scrolls it into view from the event loop. The horizontal scroll bar holds the
 * one true position: arrows, wheel, dragging and animation all end in setting its value, and its
 * signals refresh the arrows. Presses, moves and wheel turns reach the strip through an event
 * filter on the viewport, the row and each chip.
 */
#include "widgets/composer/emotions/emotion_category_strip.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "viewModels/composer/composer_emotion_picker_rules.h"
#include "widgets/common/hover_button.h"
#include "widgets/composer/emotions/emotion_image.h"

#include <QApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCategoryStripHeight = 98;
constexpr int kStripArrowSide = 36;
constexpr int kStripArrowGap = 8;
constexpr int kStripSidePadding = 16;

// One category chip: its first picture in a rounded box, highlighted when shown.
class EmotionCategoryChip final : public HoverButton {
public:
    // A category without a thumbnail passes an empty address, which makes the picture show its
    // fallback icon. The icon is chosen by comparing the label text, so renaming that category
    // would also change its icon.
    EmotionCategoryChip(const ComposerEmotionCategory& category,
                        const ComposerEmotionPickerViewModel* model, QWidget* parent)
        : HoverButton(parent)
        , m_picture(new EmotionImage(category.thumbnailUrl().value_or(QString()), model,
                                     category.label() == QStringLiteral("收藏")
                                         ? appIcons::bookmarkOutline
                                         : appIcons::emoticonOutline,
                                     this))
    {
        setFixedSize(int(emotion_picker::kChipWidth), int(emotion_picker::kChipWidth) - 8);
        setToolTip(category.label());
        setAccessibleName(category.label());
        setCursor(Qt::PointingHandCursor);
        // Needs the fixed size set above, because rect() is read here. A chip 82 wide is 74 high,
        // and the insets leave a square of 82 - 28 = 54 by 74 - 20 = 54.
        m_picture->setGeometry(rect().adjusted(14, 10, -14, -10));
    }

    // Does nothing when the state stays the same, as the strip calls it on every chip at each
    // update and would otherwise repaint them all.
    void setShown(bool shown)
    {
        if (m_shown != shown) {
            m_shown = shown;
            setAccessibleDescription(shown ? QStringLiteral("已选中") : QString());
            update();
        }
    }
    bool isShown() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme colors = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_shown ? colors.primaryContainer : colors.surfaceContainerHigh;
        // Hovering never recolours the shown chip, so its highlight stays readable under the
        // pointer.
        if (isHovered() && !m_shown) {
            fill = colors.surfaceContainerHighest;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 16, 16);
    }

private:
    EmotionImage* m_picture;
    bool m_shown = false;
};

QToolButton* makeStripArrow(QWidget* parent, appIcons::Glyph glyph, const QString& tip,
                            const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFixedSize(kStripArrowSide, kStripArrowSide);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    button->setIcon(appIcons::icon(glyph, PelorandThemeContext::colorScheme(parent).onSurface, 22));
    button->setCursor(Qt::PointingHandCursor);
    // Hidden explicitly, so showing the strip does not reveal it; resizeEvent() decides when the
    // arrows appear.
    button->hide();
    return button;
}

} // namespace

EmotionCategoryStrip::EmotionCategoryStrip(const ComposerEmotionPickerViewModel* model,
                                           QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_scroll(new QScrollArea(this))
    , m_row(new QWidget)
    , m_rowLayout(new QHBoxLayout(m_row))
    , m_left(makeStripArrow(this, appIcons::chevronLeft, QStringLiteral("上一个分类"),
                            QStringLiteral("composer-emotion-category-scroll-left")))
    , m_right(makeStripArrow(this, appIcons::chevronRight, QStringLiteral("下一个分类"),
                             QStringLiteral("composer-emotion-category-scroll-right")))
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("composer-emotion-category-strip"));
    setFixedHeight(kCategoryStripHeight);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(int(emotion_picker::kChipGap));
    // Ties the row's size to its layout's hint. The scroll area does not resize its widget, so
    // this is what makes the scroll range follow the chips.
    m_rowLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_scroll->setWidget(m_row);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which switches background filling on for the widget it
    // receives.
    m_row->setAutoFillBackground(false);
    // Filters installed last run first, so the strip sees viewport events before the scroll area's
    // own filter does.
    m_scroll->viewport()->installEventFilter(this);
    m_row->installEventFilter(this);
    m_animation->setDuration(emotion_picker::kScrollAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_scroll->horizontalScrollBar()->setValue(qRound(value.toDouble()));
    });
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &EmotionCategoryStrip::updateArrows);
    // The range changes when chips or width change, even if the value stays put, so the arrows
    // need this signal as well.
    connect(bar, &QScrollBar::rangeChanged, this, &EmotionCategoryStrip::updateArrows);
    connect(m_left, &QToolButton::clicked, this, [this] {
        const QScrollBar* scroll = m_scroll->horizontalScrollBar();
        // The last argument picks the direction: true pages left, false in the other handler pages
        // right. An empty result leaves the row where it is.
        if (const auto target = emotion_picker::pageScrollTarget(
                {double(scroll->value()), double(scroll->minimum()), double(scroll->maximum()),
                 double(m_scroll->viewport()->width())},
                true)) {
            scrollTo(*target, true);
        }
    });
    connect(m_right, &QToolButton::clicked, this, [this] {
        const QScrollBar* scroll = m_scroll->horizontalScrollBar();
        if (const auto target = emotion_picker::pageScrollTarget(
                {double(scroll->value()), double(scroll->minimum()), double(scroll->maximum()),
                 double(m_scroll->viewport()->width())},
                false)) {
            scrollTo(*target, true);
        }
    });
}

// The signature is the key generation followed by one entry per category. A new generation thus
// rebuilds the chips, and with them their pictures, even when labels and addresses are equal. The
// shown index is left out, so choosing another chip only moves the highlight.
void EmotionCategoryStrip::setCategories(const QList<ComposerEmotionCategory>& categories,
                                         std::optional<int> shownIndex, int keyGeneration)
{
    QStringList signature{QString::number(keyGeneration)};
    for (const ComposerEmotionCategory& category : categories) {
        // The line break keeps label and address apart, so that two different pairs do not join
        // into the same text.
        signature.append(category.label() + QLatin1Char('\n') +
                         category.thumbnailUrl().value_or(QString()));
    }
    const bool countChanged = signature.size() != m_signature.size();
    if (signature != m_signature) {
        m_signature = signature;
        rebuild(categories);
    }
    const bool indexChanged = shownIndex != m_shown;
    m_shown = shownIndex;
    // Runs even when the index is unchanged, because rebuilt chips start unmarked. An empty index
    // equals no i and clears every mark.
    for (int i = 0; i < m_chips.size(); ++i) {
        static_cast<EmotionCategoryChip*>(m_chips.at(i))->setShown(shownIndex == i);
    }
    if (indexChanged || countChanged) {
        // Animates only when the highlight moved within a row of unchanged length, say from chip 1
        // to chip 4 of 6. If the row grew or shrank it jumps, since the old position says little
        // about the new row.
        scheduleSync(indexChanged && !countChanged);
    }
}

void EmotionCategoryStrip::rebuild(const QList<ComposerEmotionCategory>& categories)
{
    // Deletes the chips immediately, so a rebuild must not start while one of them is still
    // handling an event or emitting a signal.
    qDeleteAll(m_chips);
    m_chips.clear();
    for (int i = 0; i < categories.size(); ++i) {
        const ComposerEmotionCategory& category = categories.at(i);
        auto* chip = new EmotionCategoryChip(category, m_model, m_row);
        chip->setObjectName(QStringLiteral("composer-emotion-category-%1").arg(i));
        chip->installEventFilter(this);
        // The captured position stays valid because chips are never moved or removed singly; a
        // changed list replaces them all.
        connect(chip, &QAbstractButton::clicked, this, [this, i] { Q_EMIT categoryChosen(i); });
        m_rowLayout->addWidget(chip);
        m_chips.append(chip);
    }
    m_row->adjustSize();
    // The strip's own size has not changed, so Qt sends no event, yet the number of chips decides
    // about the arrows. The handler ignores its argument, which makes null acceptable.
    resizeEvent(nullptr);
}

// Places arrows and scroll area. At width 400, 368 remain between the paddings; with overflow each
// side gives up 36 + 8 = 44, so the scroll area starts at 60 and is 280 wide. The right arrow then
// sits at 348, again 8 past its end.
void EmotionCategoryStrip::resizeEvent(QResizeEvent*)
{
    const int available = width() - 2 * kStripSidePadding;
    const bool overflow = emotion_picker::stripOverflows(int(m_chips.size()), available);
    m_left->setVisible(overflow);
    m_right->setVisible(overflow);
    const int arrows = overflow ? kStripArrowSide + kStripArrowGap : 0;
    // Centres the row below the one-pixel line on top: with chips 74 high in a strip of 98 that is
    // 1 + 23 / 2 = 12 in whole numbers.
    const int top = 1 + (height() - 1 - m_row->sizeHint().height()) / 2;
    const int rowHeight = std::max(m_row->sizeHint().height(), 1);
    m_scroll->setGeometry(kStripSidePadding + arrows, top, std::max(0, available - 2 * arrows),
                          rowHeight);
    const int arrowTop = (height() - kStripArrowSide) / 2;
    m_left->move(kStripSidePadding, arrowTop);
    m_right->move(width() - kStripSidePadding - kStripArrowSide, arrowTop);
    const double scrollWidth = m_scroll->width();
    // Only a changed width can push the shown chip out of view. The first pass has no earlier
    // width and always syncs.
    if (!m_lastWidth || std::abs(*m_lastWidth - scrollWidth) > 0.5) {
        m_lastWidth = scrollWidth;
        scheduleSync(false);
    }
}

void EmotionCategoryStrip::scheduleSync(bool animated)
{
    // Waits for the event loop, so pending layout work can settle the scroll range first. With the
    // strip as context the call is dropped if the strip is destroyed. Visibility is tested when
    // the timer fires, not when it is set.
    QTimer::singleShot(0, this, [this, animated] {
        if (isVisible()) {
            sync(animated);
        } else {
            updateArrows();
        }
    });
}

void EmotionCategoryStrip::sync(bool animated)
{
    if (m_shown) {
        const QScrollBar* scroll = m_scroll->horizontalScrollBar();
        if (const auto target = emotion_picker::keepVisibleTarget(
                {double(scroll->value()), double(scroll->minimum()), double(scroll->maximum()),
                 double(m_scroll->viewport()->width())},
                *m_shown)) {
            scrollTo(*target, animated);
        }
    }
    // Called even after scrolling, because the bar sends no signal when its value stays the same.
    updateArrows();
}

// Only enables or disables the arrows at the current position; whether they are visible is up to
// resizeEvent().
void EmotionCategoryStrip::updateArrows()
{
    const QScrollBar* scroll = m_scroll->horizontalScrollBar();
    const auto [left, right] = emotion_picker::scrollAffordances(
        {double(scroll->value()), double(scroll->minimum()), double(scroll->maximum()),
         double(m_scroll->viewport()->width())});
    m_left->setEnabled(left);
    m_right->setEnabled(right);
}

void EmotionCategoryStrip::scrollTo(double target, bool animated)
{
    // A running animation would overwrite the new position on its next step. A new one starts from
    // the current value, so a second click midway carries on without a jump.
    m_animation->stop();
    QScrollBar* scroll = m_scroll->horizontalScrollBar();
    if (!animated) {
        scroll->setValue(qRound(target));
        return;
    }
    m_animation->setStartValue(double(scroll->value()));
    m_animation->setEndValue(target);
    m_animation->start();
}

// Consumes only drag moves and wheel turns. Presses and releases are noted and passed on, so an
// ordinary click still reaches its chip.
bool EmotionCategoryStrip::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Kept in global coordinates, because the chips move under the pointer during a drag
            // and their local positions would shift with them.
            m_pressPosition = mouse->globalPosition();
            m_pressScrollValue = m_scroll->horizontalScrollBar()->value();
            m_dragging = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressPosition || !(mouse->buttons() & Qt::LeftButton)) {
            break;
        }
        const double moved = mouse->globalPosition().x() - m_pressPosition->x();
        // The distance matters only for starting the drag; after that, even moves back towards the
        // press point scroll the row.
        if (!m_dragging && std::abs(moved) >= QApplication::startDragDistance()) {
            m_dragging = true;
            m_animation->stop();
            // The chip under the press lets go, so the release taps nothing.
            for (QWidget* chip : std::as_const(m_chips)) {
                static_cast<QAbstractButton*>(chip)->setDown(false);
            }
        }
        if (m_dragging) {
            // Computed from the press, not from the last move, so rounding does not add up. A
            // press at scroll value 100 moved 40 to the left gives 100 + 40 = 140, and the bar
            // clamps the result to its range.
            m_scroll->horizontalScrollBar()->setValue(m_pressScrollValue - qRound(moved));
            // Swallowed so that the chip does not see the pointer over itself and go down again,
            // which would turn the release into a click.
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_pressPosition.reset();
            m_dragging = false;
        }
        break;
    default:
        break;
    }
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint pixels = wheel->pixelDelta();
        // A wheel notch is 120 in eighths of a degree; a page of chips moves by a few.
        const QPointF delta =
            pixels.isNull() ? QPointF(wheel->angleDelta()) / 120.0 * 46.0 : QPointF(pixels);
        const QScrollBar* scroll = m_scroll->horizontalScrollBar();
        // The signs are flipped because Qt reports a turn towards the user as negative while the
        // scroll value grows forward: one such notch gives -46 and is passed as 46. Both axes go
        // in, so a plain vertical wheel can move the row.
        if (const auto target = emotion_picker::wheelScrollTarget(
                {double(scroll->value()), double(scroll->minimum()), double(scroll->maximum()),
                 double(m_scroll->viewport()->width())},
                -delta.x(), -delta.y())) {
            scrollTo(*target, false);
        }
        // Consumed even without a target, so a wheel turn at the row's end does not scroll
        // anything around the strip.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void EmotionCategoryStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(PelorandThemeContext::colorScheme(this).outlineVariant, 1));
    painter.drawLine(0, 0, width(), 0);
}
