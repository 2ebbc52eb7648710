/*
 * Places a frameless line edit and a close button inside an outline that the parent widget paints
 * itself, together with the floating label and the search icon. Return in the edit and a click on
 * the close button leave as the signals submitted and collapseRequested. The edit holds the
 * keyboard focus but the parent shows it, so an event filter on the edit triggers the repaint.
 * Colours and fonts of the child widgets are set in applyStyle, and those of the painted parts are
 * read at each paint.
 */
#include "widgets/thread/top_bar_search_field.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/theme_hook.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

constexpr int kHeight = 48;
constexpr int kLabelTop = 6;
constexpr int kIconSize = 22;
constexpr int kSide = 14;

} // namespace

TopBarSearchField::TopBarSearchField(QWidget* parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("thread-list-control-row-expanded"));
    m_edit->setObjectName(QStringLiteral("thread-list-search-field"));
    m_edit->setAccessibleName(QStringLiteral("搜索贴子输入框"));
    m_edit->setPlaceholderText(QStringLiteral("输入关键词"));
    m_edit->setFrame(false);
    // The outline painted by the parent marks the focus, so the native ring on macOS is turned
    // off.
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setInputMethodHints(Qt::ImhNoPredictiveText);
    m_edit->installEventFilter(this);
    m_close->setObjectName(QStringLiteral("thread-list-search-close-button"));
    m_close->setToolTip(QStringLiteral("收起搜索"));
    m_close->setAccessibleName(QStringLiteral("收起搜索"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setAutoRaise(true);
    m_close->setIconSize(QSize(20, 20));
    connect(m_close, &QToolButton::clicked, this, &TopBarSearchField::collapseRequested);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { Q_EMIT submitted(m_edit->text()); });
    // Calling setFocus on this widget puts the cursor in the edit.
    setFocusProxy(m_edit);
    setMinimumHeight(kHeight + kLabelTop);
    followTheme(this, [this] { applyStyle(); });
}

QSize TopBarSearchField::sizeHint() const
{
    return {360, kHeight + kLabelTop};
}

void TopBarSearchField::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_edit->setFont(PelorandThemeContext::font(this, TextRole::bodyLarge));
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; "
                                         "padding: 0; color: %1; }")
                              .arg(scheme.onSurface.name()));
    m_close->setIcon(appIcons::icon(appIcons::close, scheme.onSurfaceVariant, 20));
}

// The events are only observed: they go on to the base class, so the edit still handles its own
// focus.
bool TopBarSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void TopBarSearchField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int top = kLabelTop;
    // The text starts at 14 + 22 + 10 = 46, past the icon that paintEvent draws at kSide. Both use
    // the same constants and must change together.
    const int left = kSide + kIconSize + 10;
    const int closeSize = 36;
    m_close->setGeometry(width() - kSide / 2 - closeSize, top + (kHeight - closeSize) / 2,
                         closeSize, closeSize);
    // With a width of 360 the close button starts at 360 - 7 - 36 = 317, so the edit is 317 - 4 -
    // 46 = 267 wide.
    m_edit->setGeometry(left, top + 6, m_close->x() - 4 - left, kHeight - 12);
}

void TopBarSearchField::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_edit->hasFocus();
    // The 1 px inset keeps the 2 px focused outline, which is stroked half to each side of the
    // frame, inside the widget.
    const QRectF frame = QRectF(0, kLabelTop, width(), kHeight).adjusted(1, 1, -1, -1);
    const QFont labelFont = PelorandThemeContext::font(this, TextRole::bodySmall);
    const QFontMetrics metrics(labelFont);
    const QString label = QStringLiteral("搜索");
    // The box is 12 px high and so centred on y = 6, where the outline's top edge at y = 7 runs
    // through it. Its 8 extra pixels of width leave a small space on both sides of the text.
    const QRectF labelBox(kSide + 4, 0, metrics.horizontalAdvance(label) + 8, 2 * kLabelTop);

    // The outline with a gap in its top edge where the label floats.
    painter.save();
    QPainterPath clip;
    clip.addRect(QRectF(rect()));
    QPainterPath gap;
    gap.addRect(labelBox);
    painter.setClipPath(clip.subtracted(gap));
    painter.setPen(QPen(focused ? scheme.primary : scheme.outline, focused ? 2 : 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 12, 12);
    // The clip excludes the label's own box, so it has to be lifted before the label is drawn.
    painter.restore();

    painter.setFont(labelFont);
    painter.setPen(focused ? scheme.primary : scheme.onSurfaceVariant);
    painter.drawText(labelBox, Qt::AlignCenter, label);
    const QRectF icon(kSide, kLabelTop + (kHeight - kIconSize) / 2.0, kIconSize, kIconSize);
    appIcons::paint(painter, icon, appIcons::magnify, scheme.onSurfaceVariant, kIconSize);
}
