/*
 * Keeps one highlighted page in step across a header badge, a slider and a grid, and reports a
 * chosen page after a short delay. Changes from the slider, a tapped cell or the arrow keys meet
 * in setHighlighted, which clamps the page and writes it to the other controls without setting off
 * their signals again. Only a tap goes further: it starts the timer, whose end leads through
 * jumpTo to pageChosen. In open, that signal closes the sheet first and then calls the caller's
 * handler.
 */
#include "widgets/thread/page_picker_sheet.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "utils/detach.h"
#include "widgets/common/sheet_host.h"
#include "widgets/common/theme_hook.h"
#include "widgets/thread/page_picker_grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kSectionGap = 12;
constexpr int kBadgeGap = 4;
constexpr int kBadgeHeight = 26;
constexpr int kBadgePadding = 10;

// A small rounded badge: bold text on a container colour.
class PickerBadge final : public QLabel {
public:
    // Container colours, or the primary colour for the slider's value.
    enum class Tone { primary, secondary, value };

    PickerBadge(Tone tone, QWidget* parent)
        : QLabel(parent)
        , m_tone(tone)
    {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        // With a Fixed policy the layout takes sizeHint as the exact size, so the badge is as wide
        // as its text. Code that changes the text or the font has to have the geometry looked at
        // again.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // Measured from the current text and font at each call: a text 30 px wide gives 30 + 2 ×
        // 10 = 50 px by 26.
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 2 * kBadgePadding, kBadgeHeight};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colours are looked up at each paint rather than stored, so a repaint is enough to
        // show a new theme.
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QColor fill = scheme.secondaryContainer;
        QColor ink = scheme.onSecondaryContainer;
        if (m_tone == Tone::primary) {
            fill = scheme.primaryContainer;
            ink = scheme.onPrimaryContainer;
        } else if (m_tone == Tone::value) {
            fill = scheme.primary;
            ink = scheme.onPrimary;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        const QRectF box = QRectF(rect());
        // A radius of half the height makes the ends half circles: 13 px for a badge 26 px high.
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.setPen(ink);
        painter.setFont(font());
        painter.drawText(box, Qt::AlignCenter, text());
    }

private:
    Tone m_tone;
};

// A thin horizontal rule.
class PickerDivider final : public QWidget {
public:
    explicit PickerDivider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), PelorandThemeContext::colorScheme(this).outlineVariant);
    }
};

// The slider of pages: a press on the track moves the handle there (and starts a drag), and
// while dragged a bubble above the handle shows the value.
class PageSlider final : public QSlider {
public:
    // The bubble is a child of the slider's parent, not of the slider, because it stands above the
    // handle and a child would be clipped to the slider's own rectangle. The parent therefore owns
    // it, and placeBubble has to map its position into the parent's coordinates.
    explicit PageSlider(QWidget* parent)
        : QSlider(Qt::Horizontal, parent)
        , m_bubble(new PickerBadge(PickerBadge::Tone::value, parent))
    {
        setCursor(Qt::PointingHandCursor);
        m_bubble->setObjectName(QStringLiteral("page-picker-slider-value"));
        m_bubble->hide();
        connect(this, &QSlider::valueChanged, this, [this] { placeBubble(); });
        // A press on the handle itself changes no value, so valueChanged alone would not bring the
        // bubble up.
        connect(this, &QSlider::sliderPressed, this, [this] { placeBubble(); });
        connect(this, &QSlider::sliderReleased, this, [this] { m_bubble->hide(); });
    }

    void setBubbleFont(const QFont& font) { m_bubble->setFont(font); }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            QStyleOptionSlider option;
            initStyleOption(&option);
            const QRect handle =
                style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
            // A press on the handle leaves the value as it is, so that grabbing it off centre does
            // not shift the page.
            if (!handle.contains(event->position().toPoint())) {
                const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option,
                                                             QStyle::SC_SliderGroove, this);
                const int span = groove.width() - handle.width();
                // The position is that of the handle's left edge along its free travel, so half a
                // handle is taken off to centre it under the pointer. With a groove 200 px wide at
                // x 0 and a handle of 20, a press at 110 gives position 100 of a span of 180,
                // which is page 6 in a range of 1 to 10. Positions outside the span give the first
                // or the last page.
                const int position = int(event->position().x()) - groove.x() - handle.width() / 2;
                // The slider does not count as down yet, so onSliderChanged takes this for a
                // finished step and scrolls the grid at once; the release scrolls it again to
                // wherever the drag ended.
                setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), position, span,
                                                         option.upsideDown));
            }
        }
        // On the handle now: the press starts a drag from there.
        QSlider::mousePressEvent(event);
    }

private:
    void placeBubble()
    {
        // The value also changes by key, by wheel and during setup; none of these shows a bubble.
        if (!isSliderDown()) {
            m_bubble->hide();
            return;
        }
        m_bubble->setText(QString::number(value()));
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        // Asked for after setText, since the width depends on the digits of the new value.
        const QSize size = m_bubble->sizeHint();
        const QPoint anchor = mapTo(parentWidget(), QPoint(handle.center().x(), handle.top()));
        // Centred on the handle with 4 px between them: a handle top at y 40 and a height of 26
        // put the bubble's top at 10.
        m_bubble->setGeometry(anchor.x() - size.width() / 2, anchor.y() - size.height() - 4,
                              size.width(), size.height());
        m_bubble->raise();
        m_bubble->show();
    }

    PickerBadge* m_bubble;
};

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// The total is raised to at least 1 before the page is clamped against it, which keeps the clamp's
// bounds in order; this relies on m_totalPages being declared before m_highlighted. Page 5 of 0
// becomes page 1 of 1.
PagePickerSheet::PagePickerSheet(int page, int totalPages, QWidget* parent)
    : QWidget(parent)
    , m_totalPages(std::max(totalPages, 1))
    , m_highlighted(std::clamp(page, 1, m_totalPages))
    , m_chooseTimer(new QTimer(this))
{
    m_chooseTimer->setSingleShot(true);
    m_chooseTimer->setInterval(kChooseDelayMs);
    connect(m_chooseTimer, &QTimer::timeout, this, [this] { jumpTo(m_pending); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(kSectionGap);
    m_heading =
        makeLabel(QStringLiteral("page-picker-heading"), QStringLiteral("跳转到页码"), this);
    m_badge = new PickerBadge(PickerBadge::Tone::primary, this);
    m_badge->setObjectName(QStringLiteral("page-picker-badge"));
    header->addWidget(m_heading, 1);
    header->addWidget(m_badge);
    column->addLayout(header);
    column->addSpacing(kSectionGap);

    // With a single page, m_first, m_slider, m_last and m_current stay null, so code that uses
    // them has to test them first.
    if (m_totalPages > 1) {
        auto* row = new QHBoxLayout;
        row->setSpacing(kSectionGap);
        m_first = makeLabel(QStringLiteral("page-picker-slider-min"), QStringLiteral("1"), this);
        m_slider = new PageSlider(this);
        m_slider->setObjectName(QStringLiteral("page-picker-slider"));
        m_slider->setRange(1, m_totalPages);
        m_slider->setSingleStep(1);
        // A tenth of the pages, at least one: 57 pages give a step of 5, and 8 pages give 1
        // instead of 0.
        m_slider->setPageStep(std::max(1, m_totalPages / 10));
        m_slider->setValue(m_highlighted);
        m_slider->setAccessibleName(QStringLiteral("页码"));
        m_last = makeLabel(QStringLiteral("page-picker-slider-max"), QString::number(m_totalPages),
                           this);
        row->addWidget(m_first);
        row->addWidget(m_slider, 1);
        row->addWidget(m_last);
        column->addLayout(row);
        column->addSpacing(kBadgeGap);
        m_current = new PickerBadge(PickerBadge::Tone::secondary, this);
        m_current->setObjectName(QStringLiteral("page-picker-current"));
        column->addWidget(m_current, 0, Qt::AlignHCenter);
        column->addSpacing(kSectionGap);
        column->addWidget(new PickerDivider(this));
        column->addSpacing(kSectionGap);
        // Connected only after the range and value are set: onSliderChanged reaches
        // setHighlighted, which uses m_grid, and the grid is not made until further down.
        connect(m_slider, &QSlider::valueChanged, this, &PagePickerSheet::onSliderChanged);
        connect(m_slider, &QSlider::sliderReleased, this, &PagePickerSheet::onSliderChangeEnd);
    }

    m_grid = new PagePickerGrid(m_totalPages, m_highlighted, this);
    m_grid->setObjectName(QStringLiteral("page-picker-grid"));
    m_grid->setAccessibleName(QStringLiteral("页码"));
    column->addWidget(m_grid, 1);
    connect(m_grid, &PagePickerGrid::cellTapped, this, &PagePickerSheet::onCellTapped);
    // Arrow keys go straight to setHighlighted and bypass the timer, so moving the highlight
    // chooses nothing.
    connect(m_grid, &PagePickerGrid::highlightMoved, this, &PagePickerSheet::setHighlighted);

    setHighlighted(m_highlighted);
    followTheme(this, [this] { applyStyle(); });
}

void PagePickerSheet::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QFont title = PelorandThemeContext::font(this, TextRole::titleMedium);
    title.setBold(true);
    m_heading->setFont(title);
    setTextColor(m_heading, scheme.onSurface);
    QFont badge = PelorandThemeContext::font(this, TextRole::labelMedium);
    badge.setBold(true);
    if (m_slider) {
        // The cast holds because the constructor puts nothing but a PageSlider in m_slider.
        static_cast<PageSlider*>(m_slider)->setBubbleFont(badge);
    }
    for (QLabel* label : {m_badge, m_current}) {
        if (label) {
            label->setFont(badge);
            label->updateGeometry();
        }
    }
    for (QLabel* label : {m_first, m_last}) {
        if (label) {
            label->setFont(PelorandThemeContext::font(this, TextRole::labelMedium));
            setTextColor(label, scheme.onSurfaceVariant);
        }
    }
}

// Writes the page to each control that shows it, whichever of them the change came from. It does
// not scroll the grid to the middle; callers that want that use onSliderChangeEnd.
void PagePickerSheet::setHighlighted(int page)
{
    m_highlighted = std::clamp(page, 1, m_totalPages);
    m_badge->setText(QString::number(m_highlighted) + QStringLiteral(" / ") +
                     QString::number(m_totalPages));
    m_badge->updateGeometry();
    if (m_current) {
        m_current->setText(QStringLiteral("当前第 ") + QString::number(m_highlighted) +
                           QStringLiteral(" 页"));
        m_current->updateGeometry();
    }
    if (m_slider && m_slider->value() != m_highlighted) {
        // Without the blocker, a tapped cell would come back through valueChanged to
        // onSliderChanged, which would scroll the grid away under the pointer. When the slider
        // itself is the source, its value already matches and this is skipped.
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(m_highlighted);
    }
    m_grid->setHighlightedPage(m_highlighted);
}

void PagePickerSheet::onSliderChanged(int value)
{
    // During a drag the highlight follows each value, while the scrolling waits for
    // sliderReleased.
    setHighlighted(value);
    // A step by key or wheel has no release: it ends at once.
    if (!m_slider->isSliderDown()) {
        onSliderChangeEnd();
    }
}

void PagePickerSheet::onSliderChangeEnd()
{
    m_grid->animateToPage(m_highlighted);
}

void PagePickerSheet::onCellTapped(int page)
{
    setHighlighted(page);
    m_pending = page;
    // Starting a running timer begins its delay again. A tap on 4 and another on 7 after 100 ms
    // report only page 7, 150 ms after the second tap.
    m_chooseTimer->start();
}

void PagePickerSheet::jumpTo(int page)
{
    if (page >= 1 && page <= m_totalPages) {
        Q_EMIT pageChosen(page);
    }
}

SheetHost* PagePickerSheet::open(QWidget* context, int page, std::function<void(int)> onJump,
                                 int totalPages)
{
    if (!context) {
        return nullptr;
    }
    auto* sheet = new SheetHost(context, QStringLiteral("page-picker"));
    SheetHost::Frame frame;
    frame.maxWidth = kMaxCardWidth;
    frame.bottomMargin = kBottomStrip;
    sheet->setFrame(frame);
    sheet->setAccessibleName(QStringLiteral("跳转到页码"));
    auto* content = new PagePickerSheet(page, totalPages);
    sheet->addContent(content, 1);
    // With the sheet as the receiver, the connection ends when the sheet is destroyed, so the
    // lambda never runs with a dangling pointer to it.
    QObject::connect(content, &PagePickerSheet::pageChosen, sheet,
                     [sheet, onJump = std::move(onJump)](int chosen) {
                         // Dismissed while the tap waited: nothing further.
                         if (sheet->isClosing()) {
                             return;
                         }
                         sheet->closeWith(chosen);
                         // A copy: the page may close the window, and this handler with it.
                         if (const std::function<void(int)> jump = onJump) {
                             jump(chosen);
                         }
                     });
    detach(sheet->openAndWait(), nullptr, QStringLiteral("show the page picker"));
    // The grid takes the keys (arrows, Enter); Esc still reaches the sheet.
    content->grid()->setFocus(Qt::OtherFocusReason);
    return sheet;
}
