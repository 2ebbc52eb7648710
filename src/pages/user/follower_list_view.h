#pragma once

#include <QWidget>

class AppContext;
class FollowerOverviewCard;
class ImageLoader;
class MessageFollowerListViewModel;
class PagedListBody;

// The followers of one signed-in user (the puid it was made for) as a paged list: the
// overview card and the inline error above the cards, the new followers under "新关注", the
// earlier ones under "较早关注", and the list's end rows. Cards exist only near the viewport;
// the next page loads within 180 px of the end, and after a layout that leaves the rows short
// of the viewport; pulling at the top or F5 refreshes. Its view model lives as long as it does
// and loads the first page at once.
class FollowerListView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLoadMoreDistance = 180;

    // The view takes the model over and starts its first load.
    FollowerListView(MessageFollowerListViewModel* model, ImageLoader* images,
                     QWidget* parent = nullptr);
    ~FollowerListView() override;

    MessageFollowerListViewModel* viewModel() const { return m_model; }
    PagedListBody* body() const { return m_body; }

Q_SIGNALS:
    // A follower's card was tapped: the follower's uid, as the puid of their user home.
    void followerTapped(qint64 uid);

private:
    void sync();

    MessageFollowerListViewModel* m_model;
    ImageLoader* m_images;
    PagedListBody* m_body;
    FollowerOverviewCard* m_overview;
};
