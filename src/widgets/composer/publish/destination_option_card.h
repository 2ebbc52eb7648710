#pragma once

#include "theme/app_icons.h"
#include "widgets/common/tappable_card.h"

#include <QColor>
#include <QPixmap>

class PillBadge;
class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QSpacerItem;
class QVariantAnimation;
class QVBoxLayout;

// One place a thread can go, as a large card that is tapped as a whole: a 56 pixel rounded icon
// tile with the badge "已选择" at the far end of its row, the title in display size and an
// optional description below it. Side by side the title sits at the bottom (a flexible gap);
// stacked it follows the tile 20 below. Fill, border, shadow and scale follow the selection
// over 180 ms; the badge fades over 160 ms. The shadow is painted by the parent, under the
// card, through paintShadow().
class DestinationOptionCard final : public TappableCard {
    Q_OBJECT

public:
    // A font glyph, or a picture whose shape is drawn in the icon colour.
    struct Icon {
        appIcons::Glyph glyph = 0;
        QString imagePath;
    };

    // How the card is drawn at a point of its selection change.
    struct Look {
        QColor fill;
        QColor border;
        double borderWidth = 1;
        QColor shadow;
        double shadowBlur = 20;
        double scale = 1;
    };

    static constexpr int selectionChangeMs = 180;
    static constexpr int badgeFadeMs = 160;
    static constexpr double cornerRadius = 32;

    // The key becomes the object name; the card takes the description (none for no
    // description).
    DestinationOptionCard(const QString& key, const QString& title, QWidget* description, Icon icon,
                          QWidget* parent = nullptr);

    void setWideLayout(bool wide);
    bool isWideLayout() const { return m_wide; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    // The look at the current point of the change, and the look of either end.
    Look currentLook() const;
    Look lookFor(bool selected) const;
    // Whether the badge shows (or is fading in).
    bool isBadgeShown() const { return m_selected; }
    QWidget* badge() const;

    // The box of the card (scaled) and its shadow, in the card's coordinates.
    void paintShadow(QPainter& painter) const;

Q_SIGNALS:
    // The look moved on; the parent repaints the shadow.
    void lookChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class IconTile;

    void applyStyle();
    QRectF boxFor(double scale) const;

    bool m_wide = true;
    bool m_selected = false;
    double m_selection = 0;
    QVariantAnimation* m_selectionChange;
    QVBoxLayout* m_layout;
    QSpacerItem* m_gap;
    IconTile* m_tile;
    PillBadge* m_badge;
    QGraphicsOpacityEffect* m_badgeOpacity;
    QPropertyAnimation* m_badgeFade;
    QLabel* m_title;
};
