/*
 * Flattens the new and the history items into one list of rows for PagedListBody. The rows
 * callback rebuilds m_rows from the current counts and returns a key per row; the create callback
 * then looks up a row by its index and builds a divider or a card. Both must agree on m_rows, so
 * rows has to run again after the counts change and before widgets are created.
 */
#include "widgets/mention/mention_list_section.h"

#include "widgets/common/labeled_divider.h"
#include "widgets/common/paged_list_body.h"
#include "widgets/common/state_panel.h"

#include <QVBoxLayout>

namespace {

const QString kNewLabel = QStringLiteral("新消息");
const QString kHistoryLabel = QStringLiteral("历史消息");

} // namespace

MentionListSection::MentionListSection(PagedListViewModelBase& list, Items items, QWidget* parent)
    : QWidget(parent)
    , m_items(std::move(items))
{
    PagedListMetrics metrics;
    metrics.loadMoreDistance = kLoadMoreDistance;
    metrics.bottomPadding = kBottomPadding;
    PagedListBody::CardFactory factory;
    // m_rows and the keys grow in step, one key for each row. With 2 new and 3 old items there are
    // 7 rows: a divider at 0, items at 1 and 2, a divider at 3, items at 4 to 6, as rowCount()
    // says. An empty group gets no divider.
    factory.rows = [this] {
        m_rows.clear();
        PagedListBody::RowKeys keys;
        const qsizetype fresh = m_items.newCount();
        const qsizetype old = m_items.oldCount();
        if (fresh > 0) {
            m_rows.append({kNewLabel});
            keys.keys.append(QStringLiteral("mention-divider-new"));
            for (qsizetype i = 0; i < fresh; ++i) {
                m_rows.append({QString(), true, i});
                keys.keys.append(m_items.key(true, i));
            }
        }
        if (old > 0) {
            m_rows.append({kHistoryLabel});
            keys.keys.append(QStringLiteral("mention-divider-history"));
            for (qsizetype i = 0; i < old; ++i) {
                m_rows.append({QString(), false, i});
                keys.keys.append(m_items.key(false, i));
            }
        }
        return keys;
    };
    factory.create = [this](qsizetype index, QWidget* column) -> QWidget* {
        const Row& row = m_rows.at(index);
        // A label marks a divider; item rows carry an empty one.
        if (!row.divider.isEmpty()) {
            auto* divider =
                new LabeledDivider(row.divider, &ColorScheme::onSurfaceVariant, false, column);
            divider->setFixedHeight(divider->fontMetrics().height() + 12);
            return divider;
        }
        return m_items.card(row.isNew, row.index, column);
    };
    m_body = new PagedListBody(list, std::move(factory), metrics, this);
    m_body->setEndTexts(QStringLiteral("—— 后面没有了 ——"), QStringLiteral("上滑加载更多"));
    m_body->setRefreshAction(QStringLiteral("refresh a mention feed"));
    m_body->configureEmptyPanel([](StatePanel& empty) {
        empty.setIcon({appIcons::emailOutline});
        empty.setTitle(QStringLiteral("暂无消息"));
        empty.setAction(QString());
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    // Comes last, once the end texts and the empty panel are set.
    m_body->sync();
}
