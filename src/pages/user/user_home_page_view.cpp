/*
 * Shows a loading page until the model has a user home, then one scrolling list whose header holds
 * the back button, the info card and the tab bar. Changes of the model and of the identity run
 * sync(), which builds the content the first time and afterwards brings tabs, cards and empty
 * panel into line. A single adapter and list body serve all the tabs by asking the model for the
 * tab on display. Cards are made from a copy of the rows taken together with their keys. A second
 * tab bar lies over the list and takes over once the header's own has scrolled past the top.
 */
#include "pages/user/user_home_page_view.h"

#include "navigation/app_navigation_extensions.h"
#include "navigation/reply_jump_controller.h"
#include "pages/user/user_home_sticky_tab_bar.h"
#include "services/media/image_loader.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/text_rules.h"
#include "viewModels/message/notifier_paged_list_adapter.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "viewModels/user/user_home_view_model.h"
#include "widgets/common/page_scaffold.h"
#include "widgets/common/paged_list_body.h"
#include "widgets/common/state_panel.h"
#include "widgets/common/tonal_icon_button.h"
#include "widgets/mention/user_home_reply_widget.h"
#include "widgets/user/user_home_display_select_widget.h"
#include "widgets/user/user_home_info_widget.h"
#include "widgets/user/user_home_thread_card.h"

#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each key once: a row whose id came before gets its index too.
QString uniqueKey(QSet<QString>& seen, const QString& key, qsizetype index)
{
    QString unique = key;
    if (seen.contains(unique)) {
        // A second "r7" at index 3 becomes "r7-at-3".
        unique += QStringLiteral("-at-") + QString::number(index);
    }
    seen.insert(unique);
    return unique;
}

PagedListMetrics userHomeListMetrics()
{
    PagedListMetrics metrics;
    metrics.loadMoreDistance = UserHomePageView::loadMoreDistance;
    metrics.estimatedCardHeight = 180;
    metrics.pullToRefresh = false;
    metrics.topPadding = 0;
    return metrics;
}

} // namespace

UserHomePageView::UserHomePageView(UserHomeViewModel* model, AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_identity(context.tryRead<CurrentUserIdentityController>())
    , m_images(context.tryRead<ImageLoader>())
    , m_replyJump(new ReplyJumpController(this))
    , m_stack(new QStackedLayout(this))
    , m_loading(new PageScaffold(PageScaffold::Frame::feedback))
{
    setObjectName(QStringLiteral("user-home-page-view"));
    // From here on the view owns the model, which is deleted with its other children.
    m_model->setParent(this);
    m_loading->setObjectName(QStringLiteral("user-home-loading"));
    auto* spinner = new StatePanel;
    spinner->setBusy(true);
    m_loading->setBody(spinner);
    m_loading->backButton()->setObjectName(QStringLiteral("user-home-loading-back"));
    connect(m_loading, &PageScaffold::backRequested, this, &UserHomePageView::handleBack);
    m_stack->addWidget(m_loading);
    connect(m_model, &ChangeNotifier::changed, this, &UserHomePageView::sync);
    if (m_identity) {
        connect(m_identity, &ChangeNotifier::changed, this, &UserHomePageView::sync);
    }
    // Set before the first sync(), so that the comparison there finds no change and does not
    // restart cards that have only just been made.
    m_shownPuid = currentPuid();
    sync();
}

UserHomePageView::~UserHomePageView()
{
    // A jump under way ends with the screen; its late answer is dropped.
    m_replyJump->dispose();
    m_model->dispose();
}

std::optional<QString> UserHomePageView::currentPuid() const
{
    return m_identity ? text::trimOrAbsent(m_identity->identity().puid) : std::nullopt;
}

// Safe to call at any time after construction. Until the user home has arrived it goes no further
// than the loading page, so the code after that check can rely on the home and the content being
// there.
void UserHomePageView::sync()
{
    if (!m_model->userHome()) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (!m_content) {
        buildContent();
    }
    // Both tab bars take their selection from the model, so a tap on one of them also moves the
    // other.
    m_tabBar->setSelected(m_model->displayStatus());
    m_sticky->selector()->setSelected(m_model->displayStatus());
    const std::optional<QString> puid = currentPuid();
    if (puid != m_shownPuid) {
        // Own threads are recognised anew.
        m_shownPuid = puid;
        // Cards receive the puid when they are created, and the update callback does not pass it
        // on. Existing cards therefore have to be thrown away and made again.
        m_body->restartCards();
        m_body->sync();
    }
    syncEmptyPanel();
}

// Runs once, and only with a user home present, because the info card and the row callback
// dereference it. The source closures look up the current tab on each call, so switching tabs
// needs no new adapter.
void UserHomePageView::buildContent()
{
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("user-home-content"));
    NotifierPagedListAdapter::Source source;
    source.notifier = m_model;
    source.itemCount = [this] { return m_model->entryCount(m_model->displayStatus()); };
    source.isLoading = [this] { return m_model->isLoading(m_model->displayStatus()); };
    source.hasNextPage = [this] { return !m_model->isEnd(m_model->displayStatus()); };
    source.failed = [this] { return m_model->hasFailed(m_model->displayStatus()); };
    // A refresh asked for by the list body takes the same path as loading more: it continues the
    // current tab and does not reload the whole home.
    source.refresh = [this] { return m_model->loadMoreUnlessPaused(m_model->displayStatus()); };
    source.loadMore = [this] { return m_model->loadMoreUnlessPaused(m_model->displayStatus()); };
    m_adapter = new NotifierPagedListAdapter(std::move(source), this);

    PagedListBody::CardFactory factory;
    factory.namesCards = false;
    // Copies the current tab's rows and makes their keys in one go. newContent is true when the
    // tab differs from that of the previous call, which tells the body that these rows are another
    // list and not a longer version of the last one. The prefixes keep a reply and a thread with
    // equal numbers apart.
    factory.rows = [this] {
        PagedListBody::RowKeys rows;
        const DisplayStatus tab = m_model->displayStatus();
        rows.newContent = tab != m_rowsTab;
        m_rowsTab = tab;
        QSet<QString> seen;
        const UserHome& home = *m_model->userHome();
        if (tab == DisplayStatus::replies) {
            m_replyRows = home.replies;
            // The unused list is emptied so that the update callback's bounds check fails for
            // cards of the other kind.
            m_threadRows.clear();
            for (qsizetype i = 0; i < m_replyRows.size(); ++i) {
                rows.keys.append(uniqueKey(
                    seen, QStringLiteral("r") + QString::number(m_replyRows.at(i).pid), i));
            }
        } else {
            m_threadRows = tab == DisplayStatus::threads ? home.threads : home.recommendThreads;
            m_replyRows.clear();
            for (qsizetype i = 0; i < m_threadRows.size(); ++i) {
                rows.keys.append(uniqueKey(
                    seen, QStringLiteral("t") + QString::number(m_threadRows.at(i).tid), i));
            }
        }
        return rows;
    };
    factory.create = [this](qsizetype index, QWidget* column) -> QWidget* {
        // Uses the tab the rows were copied for, not the model's current one, which may already
        // have moved on while these rows are still being shown.
        if (m_rowsTab == DisplayStatus::replies) {
            // A copy, not a reference, because the tap handler captures the reply and may run
            // after m_replyRows has been replaced.
            const UserHomeReply reply = m_replyRows.at(index);
            auto* card = new UserHomeReplyWidget(reply, false, m_images, column);
            connect(card, &TappableCard::tapped, this, [this, reply] { handleReplyTap(reply); });
            connect(card, &UserHomeReplyWidget::openPhotoGalleryRequested, this,
                    [this](const QStringList& urls, int at, const QVariantList& tags) {
                        detach(AppNavigationExtensions::pushPhotoGallery(this, urls, at,
                                                                         std::nullopt, tags),
                               this, QStringLiteral("open the photo gallery"));
                    });
            return card;
        }
        const UserHomeThreadTitle& thread = m_threadRows.at(index);
        // The flag is true for the user's own threads tab and false for the recommended ones,
        // which share this branch.
        auto* card = new UserHomeThreadCard(thread, m_rowsTab == DisplayStatus::threads,
                                            m_shownPuid, column);
        const QString tid = QString::number(thread.tid);
        connect(card, &TappableCard::tapped, this, [this, tid] {
            detach(AppNavigationExtensions::pushThreadDetail(this, tid), this,
                   QStringLiteral("open a thread"));
        });
        return card;
    };
    // A kept card shows the thread's title its entry has now (an edit may have renamed it).
    factory.update = [this](QWidget* card, qsizetype index) {
        if (auto* thread = qobject_cast<UserHomeThreadCard*>(card);
            thread && index < m_threadRows.size()) {
            thread->setTitle(m_threadRows.at(index).title);
        } else if (auto* reply = qobject_cast<UserHomeReplyWidget*>(card);
                   reply && index < m_replyRows.size()) {
            reply->setThreadTitle(m_replyRows.at(index).title);
        }
    };
    m_body = new PagedListBody(*m_adapter, std::move(factory), userHomeListMetrics());
    m_body->setObjectName(QStringLiteral("user-home-list"));
    m_body->setEndTexts(QStringLiteral("—— 后面没有了 ——"));
    m_body->setRefreshAction(QStringLiteral("load the user home list"));

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("user-home-header"));
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(0);
    auto* backBar = new QWidget;
    backBar->setFixedHeight(backBarHeight);
    auto* backRow = new QHBoxLayout(backBar);
    backRow->setContentsMargins(0, 0, 0, 0);
    auto* back = new TonalIconButton(appIcons::arrowLeft);
    back->setObjectName(QStringLiteral("user-home-back"));
    back->setToolTip(QStringLiteral("返回"));
    back->setAccessibleName(QStringLiteral("返回"));
    connect(back, &QAbstractButton::clicked, this, &UserHomePageView::handleBack);
    backRow->addWidget(back);
    backRow->addStretch(1);
    headerColumn->addWidget(backBar);

    m_info = new UserHomeInfoWidget(*m_model->userHome(), m_images);
    connect(m_info, &UserHomeInfoWidget::openPhotoGalleryRequested, this,
            [this](const QStringList& urls, int at, const QVariantList& tags) {
                detach(
                    AppNavigationExtensions::pushPhotoGallery(this, urls, at, std::nullopt, tags),
                    this, QStringLiteral("open the photo gallery"));
            });
    connect(m_info, &UserHomeInfoWidget::privateMessageRequested, this,
            [this](qint64 puid, const QString& title, const QString& avatar) {
                detach(AppNavigationExtensions::pushPrivateMessageDetail(this, puid, title, avatar),
                       this, QStringLiteral("open the private conversation"));
            });
    auto* cardBox = new QWidget;
    auto* cardMargins = new QVBoxLayout(cardBox);
    cardMargins->setContentsMargins(0, 16, 0, 16);
    cardMargins->addWidget(m_info);
    headerColumn->addWidget(cardBox);

    // The holder has a fixed height and keeps the tab bar's place in the header. syncSticky()
    // measures its position to decide when the overlay takes over.
    m_tabHolder = new QWidget;
    m_tabHolder->setFixedHeight(tabBarHeight);
    auto* tabRow = new QHBoxLayout(m_tabHolder);
    tabRow->setContentsMargins(0, 0, 0, 0);
    m_tabBar = new UserHomeDisplaySelectWidget;
    tabRow->addWidget(m_tabBar);
    headerColumn->addWidget(m_tabHolder);
    m_body->setHeader(header);

    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(m_body);
    // A child of the content but not in its layout, so it lies over the list; syncSticky() gives
    // it its geometry.
    m_sticky = new UserHomeStickyTabBar(m_content);
    m_sticky->hide();

    connect(m_tabBar, &UserHomeDisplaySelectWidget::optionSelected, this,
            &UserHomePageView::selectTab);
    connect(m_sticky->selector(), &UserHomeDisplaySelectWidget::optionSelected, this,
            &UserHomePageView::selectTab);
    QScrollBar* bar = m_body->scrollArea()->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &UserHomePageView::syncSticky);
    // The range is watched as well, since content that grows or shrinks can change what is pinned
    // without the reader scrolling.
    connect(bar, &QScrollBar::rangeChanged, this, &UserHomePageView::syncSticky);
    // The reader scrolled: a tab paused after pages of other boards may load again.
    connect(bar, &QAbstractSlider::actionTriggered, this,
            [this] { m_model->resumeAutoLoad(m_model->displayStatus()); });
    // One animation is kept and reused, so a new scroll can stop the one before it instead of
    // competing for the same scroll bar.
    m_scrollAnimation = new QPropertyAnimation(bar, "value", this);
    m_scrollAnimation->setDuration(scrollMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);

    m_stack->addWidget(m_content);
    m_stack->setCurrentWidget(m_content);
    // The first fill comes last, when header, tab bars and connections are in place.
    m_body->sync();
}

void UserHomePageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    syncSticky();
}

void UserHomePageView::syncSticky()
{
    // Resize events can arrive while only the loading page exists, and then there is nothing to
    // pin.
    if (!m_body) {
        return;
    }
    m_sticky->setGeometry(0, 0, m_content->width(), tabBarHeight);
    // The position is taken relative to the scrolled content, so it does not change with scrolling
    // and can be compared with the scroll bar's value. With the tabs at 300, a value of 300 has
    // them exactly at the top and the overlay stays hidden; 301 shows it.
    const int tabTop = m_tabHolder->mapTo(m_body->content(), QPoint(0, 0)).y();
    const bool pinned = m_body->scrollArea()->verticalScrollBar()->value() > tabTop;
    m_sticky->setVisible(pinned);
    if (pinned) {
        m_sticky->raise();
    }
}

// Depends on the tab on display as well as on its loading state, which is why sync() calls it on
// each change.
void UserHomePageView::syncEmptyPanel()
{
    StatePanel* empty = m_body->emptyPanel();
    const bool end = m_model->isEnd(m_model->displayStatus());
    // An empty list shows its footer: the end line, or the spinner while more may come.
    empty->setBusy(!end);
    empty->setTitle(end ? QStringLiteral("—— 后面没有了 ——") : QString());
}

void UserHomePageView::selectTab(DisplayStatus status)
{
    // A tap on the tab already shown neither reloads nor scrolls.
    if (status == m_model->displayStatus()) {
        return;
    }
    // The tab changes first, so that the scroll target is worked out against the new tab's
    // content.
    m_model->changeDisplayTo(status);
    scrollToContentStart();
}

// Adds to the card's height the 16 above and 16 below it from buildContent(); the back bar is not
// counted. A card of 200 gives 232, or 150 if the list can scroll no further than that. A missing
// card or a height of 0 gives 0. The inner max() is needed because std::clamp is undefined when
// its upper bound lies below the lower one.
int UserHomePageView::contentStartOffset(std::optional<int> cardHeight, int maximum)
{
    const int target = cardHeight && *cardHeight > 0 ? *cardHeight + 32 : 0;
    return std::clamp(target, 0, std::max(0, maximum));
}

int UserHomePageView::contentStartOffset() const
{
    if (!m_body) {
        return 0;
    }
    return contentStartOffset(m_info ? std::optional<int>(m_info->height()) : std::nullopt,
                              m_body->scrollArea()->verticalScrollBar()->maximum());
}

void UserHomePageView::scrollToContentStart()
{
    if (!m_body) {
        return;
    }
    // The scroll bar's maximum limits the target, so the content size has to be brought up to date
    // before contentStartOffset() reads it.
    m_body->updateContentSize();
    QScrollBar* bar = m_body->scrollArea()->verticalScrollBar();
    // A scroll still running is stopped first, and the new one sets out from wherever the bar is
    // now, so quick tab changes do not make the list jump.
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(contentStartOffset());
    m_scrollAnimation->start();
}

void UserHomePageView::handleBack()
{
    AppNavigationExtensions::popOrGoThreadList(this);
}

void UserHomePageView::handleReplyTap(const UserHomeReply& reply)
{
    // The controller belongs to this view, and the destructor disposes of it, so a jump does not
    // outlive the screen it started from.
    detach(m_replyJump->open(this, reply.pid, reply.tid), this,
           QStringLiteral("open a reply in its thread"));
}
