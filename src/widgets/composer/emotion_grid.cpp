/*
 * Creates one tile per emotion up front and positions them by hand inside a body widget that the
 * scroll area moves. A tile's list index ties it together: it goes into the object name and the
 * tap signal, and gives its row and column. Each resize recomputes the columns, the tile side and
 * the body's height.
 */
#include "widgets/composer/emotion_grid.h"

#include "viewModels/composer/composer_emotion_picker_rules.h"
#include "widgets/composer/emotion_grid_tile.h"

#include <QScrollBar>

#include <algorithm>

EmotionGrid::EmotionGrid(int categoryIndex, const QList<ComposerEmotion>& emotions,
                         const ComposerEmotionPickerViewModel* model, QWidget* parent)
    : QScrollArea(parent)
    , m_body(new QWidget)
{
    setObjectName(QStringLiteral("composer-emotion-grid-%1").arg(categoryIndex));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The body keeps the size placeTiles() gives it, and the scroll range follows from that.
    setWidgetResizable(false);
    // The sheet's surface shows through the grid.
    setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: "
                                 "transparent; }"));
    viewport()->setAutoFillBackground(false);
    m_body->setAutoFillBackground(false);
    for (int i = 0; i < emotions.size(); ++i) {
        auto* tile = new EmotionGridTile(emotions.at(i), model, m_body);
        tile->setObjectName(
            QStringLiteral("composer-emotion-item-%1-%2").arg(categoryIndex).arg(i));
        connect(tile, &QAbstractButton::clicked, this, [this, i] { Q_EMIT tileTapped(i); });
        m_tiles.append(tile);
    }
    setWidget(m_body);
    verticalScrollBar()->setSingleStep(24);
}

void EmotionGrid::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    placeTiles();
}

void EmotionGrid::placeTiles()
{
    const int width = viewport()->width();
    const int inner = std::max(0, width - 2 * kPadding);
    m_columns = emotion_picker::gridColumnCount(inner);
    // With 3 columns, a 360 wide viewport leaves 320 inside and a side of (320 - 24) / 3 = 98; the
    // 2 spare pixels stay at the right.
    const int side = std::max(1, (inner - (m_columns - 1) * kGap) / m_columns);
    // Rounds up: 7 tiles in 3 columns make (7 + 2) / 3 = 3 rows.
    const int rows = (int(m_tiles.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int row = i / m_columns;
        const int column = i % m_columns;
        m_tiles.at(i)->setGeometry(kPadding + column * (side + kGap), row * (side + kGap), side,
                                   side);
    }
    m_body->resize(width, std::max(0, rows * side + std::max(0, rows - 1) * kGap + kGap));
}
