/*
 * Places statistics tiles by hand instead of through a layout. addTile only appends a child box to
 * m_tiles and asks for a new layout; a tile gets its position in resizeEvent, row by row in the
 * order of adding. Heights and positions both start from columnsFor, so the height given to the
 * parent for a width fits the rows drawn at that width.
 */
#include "widgets/user/user_home_stats_grid.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/clamped_label.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// One tile: the number above its label, centred, on a tinted rounded box.
class StatsTile final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(PelorandThemeContext::colorScheme(this).surfaceContainerHigh);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

} // namespace

UserHomeStatsGrid::UserHomeStatsGrid(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int UserHomeStatsGrid::columnsFor(int width)
{
    return width >= fourColumnsFrom ? 4 : 2;
}

double UserHomeStatsGrid::tileWidthFor(int width)
{
    const int columns = columnsFor(width);
    // Divides as double to keep the fraction: 645 wide leaves 645 - 30 = 615 for four columns,
    // 153.75 each.
    return (width - (columns - 1) * gap) / double(columns);
}

void UserHomeStatsGrid::addTile(const QString& number, const QString& label, const QString& name)
{
    auto* tile = new StatsTile(this);
    tile->setObjectName(name);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(6, 8, 6, 8);
    column->setSpacing(2);
    auto* value = new ClampedLabel(TextRole::titleLarge, &ColorScheme::onSurface, 1, tile);
    value->setObjectName(name + QStringLiteral("-value"));
    value->setWeight(QFont::Black);
    value->setDisplayText(number);
    value->setAlignment(Qt::AlignHCenter);
    auto* caption = new ClampedLabel(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, 1, tile);
    caption->setDisplayText(label);
    caption->setAlignment(Qt::AlignHCenter);
    column->addWidget(value);
    column->addWidget(caption);
    tile->setAccessibleName(number + QLatin1Char(' ') + label);
    m_tiles.append(tile);
    updateGeometry();
}

int UserHomeStatsGrid::heightForWidth(int width) const
{
    const int columns = columnsFor(width);
    // Rounds up so that a part-filled row counts: 5 tiles in 4 columns give (5 + 3) / 4 = 2 rows,
    // 2 * 64 + 10 = 138 high. Without tiles the result is 0, not a negative gap.
    const int rows = int((m_tiles.size() + columns - 1) / columns);
    return rows > 0 ? rows * tileHeight + (rows - 1) * gap : 0;
}

QSize UserHomeStatsGrid::sizeHint() const
{
    return {fourColumnsFrom, heightForWidth(fourColumnsFrom)};
}

QSize UserHomeStatsGrid::minimumSizeHint() const
{
    // Width 0 falls into the two-column case, so four tiles ask for at least 138 in height.
    return {0, heightForWidth(0)};
}

void UserHomeStatsGrid::resizeEvent(QResizeEvent*)
{
    const int columns = this->columns();
    const double tileWidth = tileWidthFor(width());
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const int row = int(i / columns);
        const int column = int(i % columns);
        const double x = column * (tileWidth + gap);
        // Rounds both edges and takes their difference as the width, so rounding errors don't add
        // up along a row. At 645 wide the second tile runs from 163.75 to 317.5, which becomes 164
        // to 318.
        m_tiles.at(i)->setGeometry(int(std::round(x)), row * (tileHeight + gap),
                                   int(std::round(x + tileWidth)) - int(std::round(x)), tileHeight);
    }
}
