#pragma once

#include "models/user_home/user_home.h"

#include <QStringList>
#include <QVariantList>
#include <QWidget>

class ClampedLabel;
class ImageLoader;
class QBoxLayout;
class QPushButton;
class RoundedCoverImage;
class UserHomeActionRow;
class UserHomeStatsGrid;

// The profile card of a user home: the avatar beside the summary from 680 wide (a 108 avatar),
// above it below that (92, centred). The summary holds the nickname, three chips (level,
// IP region, reputation), the statistics grid (4 columns from 640 wide, else 2, tiles 10 apart,
// numbers in full) and the two action buttons (side by side from 320 wide, else stacked): the
// follow button, which sends nothing, and "私信". A tap on the avatar asks for the gallery.
class UserHomeInfoWidget final : public QWidget {
    Q_OBJECT

public:
    static constexpr int wideFrom = 680;
    static constexpr int wideAvatar = 108;
    static constexpr int narrowAvatar = 92;

    enum class FollowButton { disabledSelf, following, notFollowed };

    UserHomeInfoWidget(const UserHome& home, ImageLoader* images, QWidget* parent = nullptr);

    static FollowButton followButtonFor(const UserHome& home);

    bool isWide() const { return m_wide; }
    int avatarSize() const;
    UserHomeStatsGrid* statsGrid() const { return m_grid; }
    UserHomeActionRow* actions() const { return m_actions; }
    QPushButton* followButton() const { return m_follow; }
    QPushButton* messageButton() const { return m_message; }

Q_SIGNALS:
    void openPhotoGalleryRequested(const QStringList& urls, int index,
                                   const QVariantList& heroTags);
    void privateMessageRequested(qint64 puid, const QString& title, const QString& avatar);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyWidth(int width);

    UserHome m_home;
    QBoxLayout* m_outer;
    QBoxLayout* m_summary;
    RoundedCoverImage* m_avatar;
    ClampedLabel* m_nickname;
    UserHomeStatsGrid* m_grid;
    UserHomeActionRow* m_actions;
    QPushButton* m_follow;
    QPushButton* m_message;
    bool m_wide = true;
};
