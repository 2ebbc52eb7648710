#pragma once

#include "theme/app_icons.h"
#include "widgets/common/tappable_card.h"
#include "widgets/user/me_feature_tone.h"

#include <QString>

#include <optional>

class ClampedLabel;
class MeFeatureStatusChip;

// One entry of the "me" page.
struct MeFeatureItemData {
    // Used in the views' names: "me-feature-" + id.
    QString id;
    QString title;
    appIcons::Glyph icon = 0;
    std::optional<QString> statusLabel;
    MeFeatureTone tone = MeFeatureTone::primary;
};

// An entry as a card 124 high, rounded and outlined: a 48 px tile in the tone's colours with
// the icon, the title under it, and the status, when there is one, as a compact chip 10 from
// the top right corner. The whole card is one tap target.
class MeFeatureCard final : public TappableCard {
    Q_OBJECT

public:
    static constexpr int kHeight = 124;

    explicit MeFeatureCard(const MeFeatureItemData& item, QWidget* parent = nullptr);

    const MeFeatureItemData& item() const { return m_item; }
    void setItem(const MeFeatureItemData& item);
    MeFeatureStatusChip* statusChip() const { return m_chip; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChip();

    MeFeatureItemData m_item;
    QWidget* m_tile;
    ClampedLabel* m_title;
    MeFeatureStatusChip* m_chip = nullptr;
};
