#pragma once

#include <QWidget>

#include <functional>

class PagedListBody;
class PagedListViewModelBase;

// The scrolling list of one mention feed: a spinner while the first page loads, "暂无消息" when
// the feed is empty, else the new items under "新消息" and the history items under "历史消息",
// then the footer ("—— 后面没有了 ——", a small spinner while a page loads, or "上滑加载更多").
// Cards exist only near the viewport. The next page loads when the list ends within 80 of the
// viewport's bottom, on scrolling and after every layout, so a short first page pulls the next
// ones until the list overflows or the feed ends. Pulling down refreshes the feed.
class MentionListSection final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLoadMoreDistance = 80;
    static constexpr int kBottomPadding = 16;

    struct Items {
        std::function<qsizetype()> newCount;
        std::function<qsizetype()> oldCount;
        // A key per item, unique in the feed.
        std::function<QString(bool isNew, qsizetype index)> key;
        std::function<QWidget*(bool isNew, qsizetype index, QWidget* parent)> card;
    };

    // The rows the list shows for these items, headers included: the list model's item count.
    static qsizetype rowCount(qsizetype newCount, qsizetype oldCount)
    {
        return newCount + oldCount + (newCount > 0 ? 1 : 0) + (oldCount > 0 ? 1 : 0);
    }

    // The list model must outlive the section, and count rowCount() items.
    MentionListSection(PagedListViewModelBase& list, Items items, QWidget* parent = nullptr);

    PagedListBody* body() const { return m_body; }

private:
    struct Row {
        // A divider's label, else an item.
        QString divider;
        bool isNew = false;
        qsizetype index = 0;
    };

    Items m_items;
    QList<Row> m_rows;
    PagedListBody* m_body;
};
