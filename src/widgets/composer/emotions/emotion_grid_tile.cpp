/*
 * Paints one selectable square by hand and lays a picture child inside it. The tile keeps two
 * flags, the mode and the selection; setSelection changes them together and paintEvent turns them
 * into fill, outline and mark. setEmotion swaps the content and leaves the flags alone, so a
 * reused tile needs setSelection as well when its new emotion differs in selection.
 */
#include "widgets/composer/emotions/emotion_grid_tile.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/composer/emotions/emotion_image.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kTileRadius = 18;
constexpr int kTileInset = 10;
constexpr int kTileMark = 24;

} // namespace

EmotionGridTile::EmotionGridTile(const ComposerEmotion& emotion,
                                 const ComposerEmotionPickerViewModel* model, QWidget* parent)
    : HoverButton(parent)
    , m_picture(new EmotionImage(emotion.url, model, appIcons::emoticonOutline, this))
{
    setEmotion(emotion);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumSize(48, 48);
}

void EmotionGridTile::setEmotion(const ComposerEmotion& emotion)
{
    setToolTip(emotion.title);
    setAccessibleName(emotion.title);
    m_picture->setUrl(emotion.url);
}

void EmotionGridTile::setSelection(bool selectionMode, bool selected)
{
    if (m_selectionMode == selectionMode && m_selected == selected) {
        return;
    }
    m_selectionMode = selectionMode;
    // A tile counts as selected only inside the selection mode, so paintEvent can pick its colours
    // from m_selected without asking for the mode.
    m_selected = selectionMode && selected;
    setAccessibleDescription(m_selected ? QStringLiteral("已选中") : QString());
    update();
}

void EmotionGridTile::resizeEvent(QResizeEvent*)
{
    m_picture->setGeometry(rect().adjusted(kTileInset, kTileInset, -kTileInset, -kTileInset));
}

void EmotionGridTile::paintEvent(QPaintEvent*)
{
    const ColorScheme colors = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the 1 wide outline, drawn centred on the box's edge, is not cut by
    // the widget's.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_selected ? colors.primaryContainer : colors.surfaceContainerHigh;
    if (isHovered() && !m_selected) {
        fill = colors.surfaceContainerHighest;
    }
    painter.setPen(QPen(m_selected ? colors.primary : colors.outlineVariant, m_selected ? 2 : 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, kTileRadius, kTileRadius);
    if (!m_selectionMode) {
        return;
    }
    // 6 from the top and right edges: in a tile 100 wide the mark spans 70 to 94.
    const QRectF mark(width() - kTileMark - 6, 6, kTileMark, kTileMark);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primary);
        painter.drawEllipse(mark);
        appIcons::paint(painter, mark, appIcons::check, colors.onPrimary, 16);
    } else {
        painter.setPen(QPen(colors.outline, 2));
        painter.setBrush(colors.surface);
        // The pen of 2 adds 1 on each side, so a circle of 22 comes out as large as the filled
        // mark of 24.
        painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
    }
}
