#pragma once

#include <QList>
#include <QWidget>

class ClampedLabel;
class ImageLoader;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class ReplyReceivedGiftFooter;
class ReplyReceivedGiftRow;
class ReplyReceivedGiftsViewModel;
class StatePanel;
struct ThreadGiftDetailItem;

// The content of the received gifts sheet: the title with a summary and a close button, then
// the gifts one reply received as the view model pages them in. It asks for the next page when
// the list is scrolled to within 220 of its end, or when the list is that short (unless the
// last page brought no rows: then only scrolling asks again); until the first page is there
// the body is a state view (loading, failure with "重试", nothing received). It starts the
// first page when built.
class ReplyReceivedGiftView final : public QWidget {
    Q_OBJECT

public:
    // Distance to the end of the list below which the next page loads.
    static constexpr int kLoadMoreDistance = 220;

    ReplyReceivedGiftView(ReplyReceivedGiftsViewModel& model, ImageLoader* images,
                          QWidget* parent = nullptr);

    ReplyReceivedGiftsViewModel& model() const { return m_model; }

Q_SIGNALS:
    void closeRequested();

private:
    void reload();
    void loadMore();
    void render();
    void appendRows(qsizetype first);
    void clearRows();
    // Loads more near the end; scrolled tells a move of the list from a change of its size.
    void checkLoadMore(bool scrolled);
    void applyStyle();

    ReplyReceivedGiftsViewModel& m_model;
    ImageLoader* m_images;

    ClampedLabel* m_title;
    ClampedLabel* m_summary;
    QToolButton* m_close;
    QWidget* m_divider;
    StatePanel* m_state;
    QScrollArea* m_list;
    QVBoxLayout* m_rowsLayout;
    QList<ReplyReceivedGiftRow*> m_rows;
    ReplyReceivedGiftFooter* m_footer;
};
