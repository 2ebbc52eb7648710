/*
 * Joins a follower view model to a paged list body and an overview card. The body asks the factory
 * for row keys and then for cards, and both closures treat the model's new and history lists as
 * one index range, new followers first. Model changes reach the overview card through sync(),
 * while the body is given the model itself. The constructor finishes the wiring before it starts
 * the load, and the destructor takes the body down before it disposes of the model.
 */
#include "pages/user/follower_list_view.h"

#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "utils/detach.h"
#include "viewModels/user/message_follower_list_view_model.h"
#include "widgets/common/paged_list_body.h"
#include "widgets/common/state_panel.h"
#include "widgets/user/follower_card.h"
#include "widgets/user/follower_overview_card.h"
#include "widgets/user/user_page_icons.h"

#include <QVBoxLayout>

namespace {

const QString kNewSection = QStringLiteral("新关注");
const QString kEarlierSection = QStringLiteral("较早关注");

PagedListMetrics followerListMetrics()
{
    PagedListMetrics metrics;
    metrics.maxContentWidth = 760;
    metrics.loadMoreDistance = FollowerListView::kLoadMoreDistance;
    metrics.estimatedCardHeight = 118;
    metrics.opaqueSurface = true;
    return metrics;
}

} // namespace

FollowerListView::FollowerListView(MessageFollowerListViewModel* model, ImageLoader* images,
                                   QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_images(images)
{
    setObjectName(QStringLiteral("follower-list-view"));
    m_model->setParent(this);
    PagedListBody::CardFactory factory;
    factory.namesCards = false;
    // New followers with ids 7 and 9 give "new-first-7" and "new-9". When 7 stops being first its
    // key becomes "new-7", so it counts as a different row and gets a card without the divider.
    // The section prefix keeps an id that is in both lists from giving the same key twice.
    factory.rows = [this] {
        PagedListBody::RowKeys rows;
        const auto add = [&rows](const QList<SingleFollower>& list, const QString& section) {
            for (qsizetype i = 0; i < list.size(); ++i) {
                // The first card of a section carries its divider, so its key says so.
                rows.keys.append(section +
                                 (i == 0 ? QStringLiteral("-first-") : QStringLiteral("-")) +
                                 QString::number(list.at(i).id));
            }
        };
        add(m_model->newFollowers(), QStringLiteral("new"));
        add(m_model->historyFollowers(), QStringLiteral("earlier"));
        return rows;
    };
    // Splits the joint index again: with 3 new followers, index 2 is the last new one and index 4
    // is entry 1 of the earlier list.
    factory.create = [this](qsizetype index, QWidget* column) -> QWidget* {
        const qsizetype fresh = m_model->newFollowers().size();
        const bool isNew = index < fresh;
        const qsizetype at = isNew ? index : index - fresh;
        const QList<SingleFollower>& list =
            isNew ? m_model->newFollowers() : m_model->historyFollowers();
        // The lists are read live, so an index from an earlier rows() call may no longer exist;
        // such a row gets no card.
        if (at < 0 || at >= list.size()) {
            return nullptr;
        }
        const QString section = at == 0 ? (isNew ? kNewSection : kEarlierSection) : QString();
        auto* card = new FollowerCard(list.at(at), section, m_images, column);
        // The uid is captured by value, since the list may have changed by the time of the tap.
        connect(card, &TappableCard::tapped, this,
                [this, uid = list.at(at).uid] { Q_EMIT followerTapped(uid); });
        return card;
    };
    m_body = new PagedListBody(*m_model, std::move(factory), followerListMetrics(), this);
    m_body->setObjectName(QStringLiteral("follower-list-body"));
    m_body->setRefreshAction(QStringLiteral("refresh the followers"));
    m_body->setEndTexts(QStringLiteral("—— 后面没有了 ——"), QStringLiteral("继续上滑加载更早关注"));

    StatePanel* loading = m_body->loadingPanel();
    loading->setBusy(true);
    loading->setTitle(QStringLiteral("正在加载关注列表"));
    loading->setMessage(QStringLiteral("稍等一下，最近关注你的用户马上就到。"));
    StatePanel* empty = m_body->emptyPanel();
    empty->setIcon({userPageIcons::accountSearch, &ColorScheme::onSecondaryContainer,
                    StatePanel::IconShape::circle, &ColorScheme::secondaryContainer});
    empty->setTitle(QStringLiteral("暂时还没有关注提醒"));
    empty->setMessage(QStringLiteral("下拉刷新后再来看看，也许马上就有新动态。"));
    empty->setAction(QStringLiteral("重新加载"), appIcons::refresh, ButtonVariant::tonal);
    StatePanel* error = m_body->errorPanel();
    error->setIcon({appIcons::alertCircleOutline, &ColorScheme::error});
    error->setAction(QStringLiteral("重试"), appIcons::refresh, ButtonVariant::filled);

    m_overview = new FollowerOverviewCard(*m_model);
    m_body->setListHeader(m_overview);
    connect(m_overview, &FollowerOverviewCard::retryRequested, this,
            [this] { detach(m_model->refresh(), this, QStringLiteral("refresh the followers")); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    connect(m_model, &ChangeNotifier::changed, this, &FollowerListView::sync);
    // Gives the overview card its first state, before init() can report a change.
    sync();
    detach(m_model->init(), this, QStringLiteral("load the followers"));
}

FollowerListView::~FollowerListView()
{
    // The body reads the model until it goes.
    delete m_body;
    // The model is still a child of this view here; the base class destructor deletes it
    // afterwards.
    m_model->dispose();
}

void FollowerListView::sync()
{
    m_overview->sync();
}
