#pragma once

#include "widgets/common/tappable_card.h"

#include <QString>

#include <optional>

class ClampedLabel;
class ImageLoader;
class PillBadge;
class QHBoxLayout;
class RoundAvatar;

// The head of the "me" page: the user's round avatar (56 px; a person icon without one), the
// title, a status pill ("已登录" highlighted, or "未登录"), an optional subtitle and a chevron at
// the right end, dimmed to 55 % when the card has no action. The whole card is one tap target
// ("me-header-button"); its body is "me-header-card".
class MeHeaderCard final : public TappableCard {
    Q_OBJECT

public:
    static constexpr int kAvatarSize = 56;
    static constexpr int kSpinnerSize = 18;

    struct State {
        QString title;
        std::optional<QString> avatarUrl;
        bool signedIn = false;
        QString statusLabel;
        std::optional<QString> subtitle;
        bool hasAction = false;
    };

    explicit MeHeaderCard(ImageLoader* images, QWidget* parent = nullptr);

    void setState(const State& state);
    const State& state() const { return m_state; }
    RoundAvatar* avatar() const { return m_avatar; }
    QWidget* chevron() const { return m_chevron; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ImageLoader* m_images;
    State m_state;
    QHBoxLayout* m_row;
    QWidget* m_avatarSlot;
    RoundAvatar* m_avatar = nullptr;
    ClampedLabel* m_title;
    QWidget* m_statusSlot;
    PillBadge* m_status = nullptr;
    ClampedLabel* m_subtitle;
    QWidget* m_chevron;
};
