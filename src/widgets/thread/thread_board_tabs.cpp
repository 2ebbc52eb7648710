/*
 * Shows the boards as a row of self-painted tabs, with the divider and the selection indicator
 * drawn by the row itself. m_board is the one source of the selection: a click restores the tabs'
 * checked state and emits boardTapped, and the selection moves when setBoard is called. The row
 * asks the selected tab for its label rectangle to place the indicator. Dimming fades the row
 * through an opacity effect and redirects clicks from the tabs to the row.
 */
#include "widgets/thread/thread_board_tabs.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"

#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int kIconSize = 22;
constexpr int kTabHeight = 58;
constexpr int kIndicatorHeight = 3;
constexpr double kDimmedOpacity = 0.42;

QString tabName(ThreadListBoard board)
{
    switch (board) {
    case ThreadListBoard::main:
        return QStringLiteral("thread-list-tab-main");
    case ThreadListBoard::theater:
        return QStringLiteral("thread-list-tab-theater");
    case ThreadListBoard::essence:
        return QStringLiteral("thread-list-tab-essence");
    }
    return {};
}

// Read as the PNG it is: a picture read without its format named is offered to every image
// format plugin first, which loads them all, and the first frame waited for that.
QImage readPuppet()
{
    QFile file(QStringLiteral(":/assets/puppet.png"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&file, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The theater tab's picture, tinted like the glyphs of the other tabs.
void paintPuppet(QPainter& painter, const QRectF& box, const QColor& color)
{
    // Read once, at the first paint, and kept from then on. A failed read is kept as well, as a
    // null image, and the icon is then left out.
    static const QImage puppet = readPuppet();
    if (puppet.isNull()) {
        return;
    }
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Scaled in device pixels to stay sharp: a box of 22 at a ratio of 1.5 needs 33 pixels.
    // Setting the ratio on the result below brings it back to 22 when drawn.
    const QSize pixels = (box.size() * ratio).toSize();
    QImage tinted = puppet.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter tint(&tinted);
    // SourceIn keeps the picture's alpha and replaces its colour, so only the shape of the picture
    // matters.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(tinted.rect(), color);
    // The painter must let go of the image before the image is changed and drawn.
    tint.end();
    tinted.setDevicePixelRatio(ratio);
    painter.drawImage(box.topLeft(), tinted);
}

} // namespace

ThreadBoardTab::ThreadBoardTab(ThreadListBoard board, QWidget* parent)
    : HoverButton(parent)
    , m_board(board)
{
    setObjectName(tabName(board));
    setText(threadListBoardLabel(board));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(text());
}

QSize ThreadBoardTab::sizeHint() const
{
    return {96, kTabHeight};
}

QRect ThreadBoardTab::labelRect() const
{
    // Measured without the bold that paintEvent sets on a checked tab, so the rectangle does not
    // change with the selection.
    const QFontMetrics metrics(PelorandThemeContext::font(this, TextRole::titleSmall));
    const int width = metrics.horizontalAdvance(text());
    // The 6 is the icon's top in paintEvent and must change with it: 6 + 22 + 4 puts the label at
    // 32.
    const int top = 6 + kIconSize + 4;
    return {(this->width() - width) / 2, top, width, metrics.height()};
}

void ThreadBoardTab::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor content = isChecked() ? scheme.primary : scheme.onSurfaceVariant;
    const QRectF plate = QRectF(rect()).adjusted(4, 2, -4, -2);
    if (isHovered() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(content, stateLayer::opacity(isDown())));
        painter.drawRoundedRect(plate, 12, 12);
    }
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, plate, 12, scheme.primary);
    }
    const QRectF icon((width() - kIconSize) / 2.0, 6, kIconSize, kIconSize);
    switch (m_board) {
    case ThreadListBoard::main:
        appIcons::paint(painter, icon, appIcons::viewDashboard, content, kIconSize);
        break;
    case ThreadListBoard::theater:
        paintPuppet(painter, icon, content);
        break;
    case ThreadListBoard::essence:
        appIcons::paint(painter, icon, appIcons::creation, content, kIconSize);
        break;
    }
    QFont font = PelorandThemeContext::font(this, TextRole::titleSmall);
    font.setBold(isChecked());
    painter.setFont(font);
    painter.setPen(content);
    // The 8 added on each side leaves room for the bold text, which can be wider than the measured
    // one, and keeps its centre.
    painter.drawText(labelRect().adjusted(-8, 0, 8, 0), Qt::AlignCenter, text());
}

ThreadBoardTabs::ThreadBoardTabs(QWidget* parent)
    : QWidget(parent)
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("thread-list-board-tabs"));
    // m_tabs is indexed by int(board), so allThreadListBoards() must list the boards in the order
    // of their enum values, starting at 0.
    for (const ThreadListBoard board : allThreadListBoards()) {
        auto* tab = new ThreadBoardTab(board, this);
        connect(tab, &QAbstractButton::clicked, this, [this, board] {
            // The tab shows the view model's board, not its own click.
            m_tabs.at(int(board))->setChecked(board == m_board);
            Q_EMIT boardTapped(board);
        });
        m_tabs.append(tab);
    }
    m_opacity->setOpacity(1.0);
    // At full opacity the effect is switched off, so the row paints directly instead of through an
    // off-screen picture. The fade switches it on whenever the value is below 1.
    m_opacity->setEnabled(false);
    setGraphicsEffect(m_opacity);
    m_fade->setDuration(160);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity->setOpacity(value.toDouble());
        m_opacity->setEnabled(value.toDouble() < 1.0);
    });
    setBoard(ThreadListBoard::main);
}

QSize ThreadBoardTabs::sizeHint() const
{
    return {360, kTabHeight + 1};
}

// Emits nothing: setChecked does not raise clicked, so the owner can call this in answer to
// boardTapped without a loop.
void ThreadBoardTabs::setBoard(ThreadListBoard board)
{
    m_board = board;
    for (ThreadBoardTab* tab : m_tabs) {
        tab->setChecked(tab->board() == board);
    }
    // The indicator belongs to this widget and not to the tabs, so it needs its own repaint.
    update();
}

void ThreadBoardTabs::setDimmed(bool dimmed)
{
    if (m_dimmed == dimmed) {
        return;
    }
    m_dimmed = dimmed;
    for (ThreadBoardTab* tab : m_tabs) {
        // Made transparent to the mouse, the tabs let a press fall through to this widget, where
        // mousePressEvent turns it into dimmedTapped.
        tab->setAttribute(Qt::WA_TransparentForMouseEvents, dimmed);
        // Dimmed, the tabs take no keys either.
        tab->setFocusPolicy(dimmed ? Qt::NoFocus : Qt::TabFocus);
    }
    setCursor(dimmed ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_fade->stop();
    // Starts from the opacity reached so far, so a change in mid-fade does not jump: undimmed at
    // 0.7, the row runs from 0.7 to 1.
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(dimmed ? kDimmedOpacity : 1.0);
    m_fade->start();
}

void ThreadBoardTabs::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int count = int(m_tabs.size());
    for (int i = 0; i < count; ++i) {
        // Both edges are computed from the full width, so the rounding leaves no gap: 100 across
        // three tabs gives edges 0, 33, 66 and 100, and the last tab is 34 wide.
        const int left = width() * i / count;
        const int right = width() * (i + 1) / count;
        m_tabs.at(i)->setGeometry(left, 0, right - left, kTabHeight);
    }
}

void ThreadBoardTabs::mousePressEvent(QMouseEvent* event)
{
    if (m_dimmed && event->button() == Qt::LeftButton) {
        Q_EMIT dimmedTapped();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ThreadBoardTabs::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, height() - 1, width(), 1), scheme.outlineVariant);
    // value() gives null for an index outside the list, where at() would assert.
    const ThreadBoardTab* selected = m_tabs.value(int(m_board));
    if (!selected) {
        return;
    }
    // labelRect is in the tab's coordinates; adding the tab's position brings it into this
    // widget's.
    const QRect label = selected->labelRect().translated(selected->pos());
    // Sits directly above the divider: at the hinted height of 59 it fills rows 55 to 57 and the
    // divider row 58. A label 28 wide gets an indicator of 36.
    const QRectF indicator(label.left() - 4, height() - 1 - kIndicatorHeight, label.width() + 8,
                           kIndicatorHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.primary);
    painter.drawRoundedRect(indicator, 1.5, 1.5);
}
