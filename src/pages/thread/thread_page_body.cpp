/*
 * Builds the page of a thread and keeps it in step with the thread's view model. rebuild() applies
 * the model's state: header, pagers and bottom bar follow every call, while the content column is
 * replaced only when a load has just finished. Replies are copied into m_replies, and
 * floorConfig() turns one of them into a card's config when the lazy column wants it. Taps go to
 * the actions, reply flow and interaction helpers, or back to the model as page jumps and filters.
 * Geometry runs in a fixed order: applyWidth(), placeChildren(), syncContentSize().
 */
#include "pages/thread/thread_page_body.h"

#include "navigation/app_navigation_extensions.h"
#include "pages/post/post_content_navigation.h"
#include "pages/thread/thread_page_actions.h"
#include "pages/thread/thread_page_layout.h"
#include "pages/thread/thread_page_reply_flow.h"
#include "pages/thread/thread_page_values.h"
#include "pages/thread/thread_reply_interactions.h"
#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/thread/thread_reply_interactions_view_model.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "widgets/common/blit_scroll_area.h"
#include "widgets/common/lazy_card_column.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/scroll_area_focus_ring.h"
#include "widgets/common/scroll_content_sizer.h"
#include "widgets/common/scroll_keys.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/thread/page_pill.h"
#include "widgets/thread/reply_floor.h"
#include "widgets/thread/thread_author_filter_banner.h"
#include "widgets/thread/thread_bottom_bar.h"
#include "widgets/thread/thread_bottom_bar_slot.h"
#include "widgets/thread/thread_floating_buttons.h"
#include "widgets/thread/thread_lighted_replies_section.h"
#include "widgets/thread/thread_main_floor_widget.h"
#include "widgets/thread/thread_page_loading_cover.h"
#include "widgets/thread/thread_pagination_bar.h"
#include "widgets/thread/thread_replies_section_divider.h"
#include "widgets/thread/thread_title_widget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kColumnTop = 8;
constexpr int kSectionGap = 12;
constexpr int kFabEndMargin = 16;
constexpr int kFabBottomMargin = 12;
constexpr int kQuickButtonGap = 8;
// Between the page column and the row of the page pill and the quick-scroll buttons, and
// between the pill's refresh button and those buttons.
constexpr int kFloatingRowGap = 8;
// A reply card of a few lines, the author header and the action row.
constexpr int kEstimatedFloorHeight = 220;
// Three pages of floors: scrolling back and paging between neighbours find them made.
constexpr int kKeptFloors = 60;
// The findCard hook looks for this prefix, a hyphen and the pid, so "reply-floor-card-42" for pid
// 42. floorConfig() hands the same prefix to the cards; if the two differ, cards are no longer
// found.
const QString kFloorKeyPrefix = QStringLiteral("reply-floor-card");

QSize sizeOr(const QWidget* widget, QSize fallback)
{
    // A hint with one side of zero is valid but empty, so it takes the fallback as well: 0 x 40
    // would otherwise give a widget without width.
    const QSize hint = widget->sizeHint();
    return hint.isValid() && !hint.isEmpty() ? hint : fallback;
}

// A box of one widget at a time, centred by the widget itself.
QWidget* makeSlot(const QString& name, QWidget* parent)
{
    auto* slot = new QWidget(parent);
    slot->setObjectName(name);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return slot;
}

} // namespace

// Members are initialised in the order of their declaration in the class, not of this list.
// m_scroll and m_content are passed to many of the others, so they have to stay declared ahead of
// them.
ThreadPageBody::ThreadPageBody(AppContext& context, ThreadDetailViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_viewModel(model)
    , m_header(new ThreadTitleWidget(this))
    , m_scroll(new BlitScrollArea(this))
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
    , m_banner(new ThreadAuthorFilterBanner(m_content))
    , m_topBar(new ThreadPaginationBar(m_content))
    , m_mainSlot(makeSlot(QStringLiteral("thread-page-main-slot"), m_content))
    , m_anchor(new QWidget(m_content))
    , m_lightedSlot(makeSlot(QStringLiteral("thread-page-lighted-slot"), m_content))
    , m_divider(new ThreadRepliesSectionDivider(threadPageLayout::unlimited, m_content))
    , m_floors(new LazyCardColumn(
          m_scroll,
          {[this](qsizetype index, QWidget* column) { return makeFloor(index, column); },
           [this](QWidget* card, qsizetype index) {
               // The cast holds because makeFloor() is the column's one source of cards and
               // returns a ReplyFloor.
               static_cast<ReplyFloor*>(card)->setConfig(floorConfig(index));
           }},
          m_content))
    , m_bottomBar(new ThreadPaginationBar(m_content))
    , m_pill(new PagePill(1, 1, this))
    , m_refresh(new PagePillActionButton(appIcons::refresh, QStringLiteral("刷新当前页"), this))
    , m_cover(new ThreadPageLoadingCover(this))
    , m_bottomSlot(new ThreadBottomBarSlot(this))
    , m_scrollTopButton(new ThreadQuickScrollButton(QStringLiteral("thread_detail_scroll_top_fab"),
                                                    appIcons::chevronDoubleUp,
                                                    QStringLiteral("滑至顶部"), this))
    , m_scrollRepliesButton(new ThreadQuickScrollButton(
          QStringLiteral("thread_detail_scroll_replies_start_fab"), appIcons::commentOutline,
          QStringLiteral("滑至评论区开头"), this))
    , m_scrollBottomButton(new ThreadQuickScrollButton(
          QStringLiteral("thread_detail_scroll_bottom_fab"), appIcons::chevronDoubleDown,
          QStringLiteral("滑至底部"), this))
    , m_replyButton(new ThreadReplyButton(this))
    , m_pullToRefresh(new PullToRefresh(
          m_scroll, [this] { return m_viewModel.refresh(); }, PullToRefresh::Keys::none))
    , m_maxContentWidth(threadPageLayout::unlimited)
{
    setObjectName(QStringLiteral("thread-page-body"));
    // The page takes the reader's keys once clicked; Tab goes to its column (which shows a ring
    // then) and from control to control.
    setFocusPolicy(Qt::ClickFocus);
    m_scroll->setObjectName(QStringLiteral("thread-page-scroll"));
    new ScrollAreaFocusRing(m_scroll);
    m_content->setObjectName(QStringLiteral("thread-page-content"));
    m_topBar->setObjectName(QStringLiteral("thread-page-pagination-top"));
    m_bottomBar->setObjectName(QStringLiteral("thread-page-pagination-bottom"));
    m_anchor->setObjectName(QStringLiteral("thread-replies-start-anchor"));
    m_floors->setObjectName(QStringLiteral("thread-page-floors"));
    m_pill->setObjectName(QStringLiteral("thread-page-pill"));
    m_refresh->setObjectName(QStringLiteral("thread-page-refresh-pill"));

    m_sizer = new ScrollContentSizer(m_scroll, m_content, [this] { syncContentSize(); });
    // The viewport paints the page's surface itself (the window colour of the theme's palette):
    // opaque, it can move the pixels already painted when it scrolls and paint only what comes
    // into view, instead of painting the whole page again for every step.
    m_scroll->viewport()->setBackgroundRole(QPalette::Window);
    m_scroll->viewport()->setAutoFillBackground(true);

    // The anchor takes no room; only its position counts, as the place where the replies start.
    m_anchor->setFixedHeight(0);
    m_column->setSpacing(0);
    m_column->addWidget(m_banner);
    m_column->addSpacing(kSectionGap);
    m_column->addWidget(m_topBar);
    m_column->addSpacing(kSectionGap);
    m_column->addWidget(m_mainSlot);
    m_column->addWidget(m_anchor);
    m_column->addWidget(m_lightedSlot);
    m_column->addWidget(m_divider);
    m_column->addSpacing(kSectionGap);
    m_column->addWidget(m_floors);
    m_column->addSpacing(kSectionGap);
    m_column->addWidget(m_bottomBar);
    m_column->addSpacing(threadPageLayout::bottomSpacer);
    // When the content is shorter than its widget, the stretch takes the surplus, so the sections
    // stay together at the top.
    m_column->addStretch(1);
    m_floors->setSpacing(threadPageLayout::floorGap);
    m_floors->setEstimatedHeight(kEstimatedFloorHeight);
    m_floors->setKeptCards(kKeptFloors);
    m_floors->setTurnBudget(ReplyFloor::kColumnTurnBudgetMs);
    // These three wait for rebuild(), which decides from the loaded thread and the state whether
    // they show.
    m_banner->hide();
    m_divider->hide();
    m_cover->hide();

    ThreadPageScrollAids::Hooks hooks;
    hooks.pageLoaded = [this] {
        return m_viewModel.state() == ThreadDetailState::loaded && m_viewModel.detail();
    };
    hooks.replyPids = [this] {
        QStringList pids;
        if (const auto& detail = m_viewModel.detail()) {
            for (const SingleReplyFloor& reply : detail->replies) {
                pids.append(reply.pid);
            }
        }
        return pids;
    };
    // Finds a card only while it exists. For a reply that the lazy column has not made yet the
    // result is null, and replyTop below can still place it by its index.
    hooks.findCard = [this](const QString& pid) -> QWidget* {
        return m_content->findChild<QWidget*>(kFloorKeyPrefix + QLatin1Char('-') + pid);
    };
    // The index comes from outside the column, so it is checked against the column's own count,
    // which can differ from the model's reply list while a new page is not yet applied.
    hooks.replyTop = [this](int index) -> std::optional<double> {
        if (index < 0 || index >= m_floors->count() || m_floors->isHidden()) {
            return std::nullopt;
        }
        // Mapped to the scroll area's content widget, so the result does not change as the reader
        // scrolls.
        return m_floors->mapTo(m_scroll->widget(), QPoint(0, m_floors->itemTop(index))).y();
    };
    // rebuildContent() shows or hides the anchor explicitly, so isHidden() reports that choice and
    // not whether the page is on screen at the moment.
    hooks.repliesAnchor = [this] { return m_anchor->isHidden() ? nullptr : m_anchor; };
    hooks.showMessage = [this](const QString& message) { showFloatingSnackBar(this, message); };
    m_aids = new ThreadPageScrollAids(m_scroll, std::move(hooks), this);
    // The reader's keys while the page itself has the focus; inside the scroll area, that area's
    // own page and arrow keys stay and the others come up to the page. F5 is the refresh
    // button's, so it waits for a running load.
    ScrollKeys::Actions keys;
    keys.toTop = [this] { m_aids->scrollToTopIfNeeded(); };
    keys.toBottom = [this] { m_aids->scrollToBottomIfNeeded(); };
    keys.refresh = [this] { refresh(); };
    m_scrollKeys = new ScrollKeys(m_scroll, std::move(keys), ScrollKeys::Reach::owner);
    connect(m_aids, &ThreadPageScrollAids::flagsChanged, this,
            &ThreadPageBody::applyQuickScrollFlags);
    m_actions = new ThreadPageActions(m_context, this);
    // Takes *m_aids by reference, so the scroll aids have to be made first. In the same way
    // m_actions has to exist before the bottom bar below, which takes its pinned shortcuts.
    m_replyFlow = new ThreadPageReplyFlow(m_context, m_viewModel, *m_aids, this);
    m_interactions = new ThreadReplyInteractions(m_context, this, m_viewModel.tid(), this);
    {
        // The reply chain sheet may outlive the page.
        const QPointer<ThreadPageBody> self(this);
        ThreadReplyInteractions::ChainHooks hooks;
        hooks.onReply = [self](const SingleReplyFloor& reply) {
            if (self) {
                self->replyFlow().openReplyComposer(
                    threadPageReply::chainReplyContextLabel(reply),
                    threadPageReply::replyContextPreviewFromHtml(reply.content), reply.pid);
            }
        };
        hooks.onReport = [self](const SingleReplyFloor& reply) {
            if (self) {
                self->actions().handleReplyReportTap(reply.pid);
            }
        };
        hooks.onLinkTapped = [self](const QString& href) {
            if (self) {
                postContentNavigation::openLink(self, href);
            }
        };
        hooks.onOpenPhotoGallery = [self](const QStringList& imageUrls, int index,
                                          const QStringList& saveImageUrls,
                                          const QVariantList& heroTags) {
            if (self) {
                postContentNavigation::openPhotoGallery(self, imageUrls, index, saveImageUrls,
                                                        heroTags);
            }
        };
        hooks.onUserHome = [self](const AuthorIdentity& identity) {
            if (self) {
                self->openUserHome(identity);
            }
        };
        m_interactions->setChainHooks(std::move(hooks));
    }
    // Lights and gift totals change the cards shown in place.
    connect(&m_interactions->model(), &ChangeNotifier::changed, this, [this] {
        // cardAt() gives null for an item without a card. Those need no update: floorConfig()
        // reads the current lights when the card is made.
        for (qsizetype i = 0; i < m_floors->count(); ++i) {
            if (auto* floor = static_cast<ReplyFloor*>(m_floors->cardAt(i))) {
                floor->setConfig(floorConfig(i));
            }
        }
        if (m_lighted) {
            // Starts from the config in use, so replies, width and callbacks stay as they are and
            // only the light fields are renewed. The gift total functions in it ask the model on
            // each call and need no copy here.
            ThreadLightedRepliesConfig config = m_lighted->config();
            QStringList pids;
            for (const SingleReplyFloor& reply : config.replies) {
                pids.append(reply.pid);
            }
            const ThreadReplyInteractionsViewModel& lights = m_interactions->model();
            config.lightedPids = lights.effectiveLitPids(pids);
            config.pendingLightPids = lights.pendingLightPids();
            config.lightCountOverrides = lights.lightCountOverrides();
            m_lighted->setConfig(std::move(config));
        }
    });
    m_actionBar = new ThreadBottomBar(m_actions->pinnedShortcuts(), {}, m_bottomSlot);
    // Messages after an action show above the bar, not over its actions.
    SnackBarHost::keepClear(m_actionBar);
    m_bottomSlot->setBar(m_actionBar);
    // syncBottomBar() itself writes to this view model, so the signal can come back while it runs;
    // m_syncingActionBar stops that round.
    connect(&m_actions->viewModel(), &ChangeNotifier::changed, this,
            &ThreadPageBody::syncBottomBar);

    connect(m_header, &ThreadTitleWidget::backRequested, this, &ThreadPageBody::backRequested);
    connect(m_banner, &ThreadAuthorFilterBanner::clearRequested, this,
            [this] { runAfterClick([this] { clearAuthorFilter(); }); });
    connect(m_pill, &PagePill::tapped, this, [this] {
        pagePill::showPageMenu(
            this, m_viewModel.page(), [this](int page) { jumpToPage(page); },
            m_viewModel.totalPages());
    });
    connect(m_refresh, &PagePillActionButton::pressed, this, &ThreadPageBody::refresh);
    connect(m_scrollTopButton, &QAbstractButton::clicked, m_aids,
            &ThreadPageScrollAids::scrollToTopIfNeeded);
    connect(m_scrollRepliesButton, &QAbstractButton::clicked, m_aids,
            &ThreadPageScrollAids::scrollToRepliesStartIfNeeded);
    connect(m_scrollBottomButton, &QAbstractButton::clicked, m_aids,
            &ThreadPageScrollAids::scrollToBottomIfNeeded);
    // No pid goes along, unlike the calls from the reply cards, since the answer is to the thread
    // itself. Before a load there is no title to preview either, and the composer gets an empty
    // optional.
    connect(m_replyButton, &QAbstractButton::clicked, this, [this] {
        const std::optional<ThreadDetail>& detail = m_viewModel.detail();
        m_replyFlow->openReplyComposer(
            QStringLiteral("当前帖子"),
            detail ? std::optional<QString>(detail->thread.title) : std::nullopt, std::nullopt);
    });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ThreadPageBody::syncStickyHeader);
    // The controller is looked up once, here. Without one in the context the page runs on, with
    // currentUserPuid() giving no value.
    if (auto* identity = m_context.tryRead<CurrentUserIdentityController>()) {
        connect(identity, &ChangeNotifier::changed, this, [this] {
            if (m_viewModel.detail()) {
                syncFloors(*m_viewModel.detail());
            }
            if (m_lighted) {
                ThreadLightedRepliesConfig config = m_lighted->config();
                config.currentUserPuid = currentUserPuid();
                m_lighted->setConfig(std::move(config));
            }
        });
    }
    // The width limit starts as unlimited; this sets the one for the present width before a card
    // can be built with it.
    applyWidth();
}

ThreadPageBody::~ThreadPageBody()
{
    // Child widgets are deleted by the base class, after the members of this class are gone. A
    // running scroll animation or a late change of the scroll bar would then call
    // syncStickyHeader() on a half-destroyed page, so both are cut off first.
    m_aids->stopAnimation();
    disconnect(m_scroll->verticalScrollBar(), nullptr, this, nullptr);
}

// Gives null for a pid whose card was not made. makeFloor() adds to the map and no entry is taken
// out here, so the ancestor test turns down a card that is no longer inside the content.
ReplyFloor* ThreadPageBody::floorForPid(const QString& pid) const
{
    ReplyFloor* floor = m_floorByPid.value(pid);
    return floor && m_content->isAncestorOf(floor) ? floor : nullptr;
}

// Empty in two cases that callers can't tell apart: no identity controller in the context, or an
// identity without a puid.
std::optional<QString> ThreadPageBody::currentUserPuid() const
{
    const auto* identity = m_context.tryRead<CurrentUserIdentityController>();
    return identity ? identity->identity().puid : std::nullopt;
}

void ThreadPageBody::rebuild()
{
    const std::optional<ThreadDetail>& detail = m_viewModel.detail();
    // Without a thread the page stays as it is, and m_lastState too, so the first load that brings
    // one still counts as fresh.
    if (!detail) {
        return;
    }
    // A hidden body hears of its new size only when it shows: the page is laid out for the
    // width it has now, so nothing is built for another width first.
    applyWidth();
    const ThreadDetailState state = m_viewModel.state();
    // Every load passes through loading: loaded after anything else is a newly loaded page.
    const bool freshPage = state == ThreadDetailState::loaded && m_lastState != state;
    // Stored only after the comparison above. Loading then loaded gives a fresh page; a second
    // notice while loaded compares equal, so the cards and what the reader did in them stay.
    m_lastState = state;

    m_header->setValues(detail->thread.title, m_viewModel.page(), m_viewModel.totalPages());
    const bool filtered = m_viewModel.authorIdentity().has_value();
    m_banner->setVisible(filtered);
    if (filtered) {
        m_banner->setLabel(threadPageValues::resolveActiveFilterLabel(m_viewModel));
    }
    syncPagination();
    if (freshPage) {
        rebuildContent(*detail);
    }
    syncBottomBar();
    const bool loading = state == ThreadDetailState::loading;
    // While a load runs, the column keeps the page loaded before, under the cover. The refresh
    // button is off for the same time, which matches the test in refresh().
    m_cover->setVisible(loading);
    m_refresh->setEnabled(!loading);
    m_pill->setPages(m_viewModel.page(), m_viewModel.totalPages());
    // The children are placed first because syncContentSize() reads the viewport's width, which
    // follows from the scroll area's geometry. The header's height also depends on the number of
    // pages, which a load can change.
    placeChildren();
    syncContentSize();
}

// Runs once for a newly loaded page. The sticky header comes last, since the sections synced
// before it can move the lighted section or remove it.
void ThreadPageBody::rebuildContent(const ThreadDetail& detail)
{
    syncMainFloor(detail);
    m_anchor->setVisible(threadPageValues::showRepliesAnchor(detail));
    syncLightedSection(detail);
    m_divider->setVisible(threadPageValues::showLightedSection(detail));
    syncFloors(detail);
    syncStickyHeader();
}

void ThreadPageBody::syncPagination()
{
    const int page = m_viewModel.page();
    // Holds what decides which pager buttons work: page 1 of several gives {1, false, true}, so no
    // way back and a way on. If it is unchanged, both bars keep their options. The total is left
    // out on purpose of this comparison: onLast reads it at the click.
    const PagerState state{page, page > 1, m_viewModel.canGoNext()};
    if (m_pagination == state) {
        return;
    }
    m_pagination = state;
    ThreadPaginationBar::Options options;
    options.page = page;
    options.firstLabel = QStringLiteral("跳至首页");
    options.lastLabel = QStringLiteral("跳至末页");
    // Without a page before this one, onFirst and onPrevious stay empty functions; the same goes
    // for onNext and onLast below. This is what keeps jumpToPage() from being asked for page 0.
    if (state.back) {
        options.onFirst = [this] { runAfterClick([this] { jumpToPage(1); }); };
        options.onPrevious = [this] {
            runAfterClick([this] { jumpToPage(m_viewModel.page() - 1); });
        };
    }
    if (state.next) {
        // The page is read when the deferred action runs, so the step counts from the page current
        // then, not from the one for which the options were made.
        options.onNext = [this] { runAfterClick([this] { jumpToPage(m_viewModel.page() + 1); }); };
        options.onLast = [this] {
            runAfterClick([this] { jumpToPage(m_viewModel.totalPages()); });
        };
    }
    // The top bar gets a copy before the bottom bar takes the original. In the other order the top
    // bar would receive options that were already moved from.
    m_topBar->setOptions(options);
    m_bottomBar->setOptions(std::move(options));
}

void ThreadPageBody::syncMainFloor(const ThreadDetail& detail)
{
    if (detail.page != 1) {
        // Deleting clears the pointer, so a return to page 1 builds a new card below instead of
        // using a dead one. On pages without a card this deletes null, which does nothing.
        delete m_mainFloor.data();
        m_mainSlot->hide();
        return;
    }
    // The card stays while page 1 does: what the reader did inside the post outlives a refresh.
    if (m_mainFloor) {
        m_mainFloor->setThread(detail.thread);
        m_mainSlot->show();
        return;
    }
    // Reached only when there is no card yet, so its signals are connected once; connecting on a
    // refresh as well would open each link twice.
    m_mainFloor =
        new ThreadMainFloorWidget(m_context, detail.thread, m_maxContentWidth, m_mainSlot);
    connectPostSignals(m_mainFloor);
    connect(m_mainFloor, &ThreadMainFloorWidget::userHomeRequested, this,
            &ThreadPageBody::openUserHome);
    m_mainSlot->layout()->addWidget(m_mainFloor);
    m_mainSlot->show();
}

void ThreadPageBody::syncLightedSection(const ThreadDetail& detail)
{
    // Stands before the early return because the ordinary replies of the page need tracking too,
    // also when there is no lighted section.
    m_interactions->model().trackReplies(threadPageValues::trackedReplyPids(detail));
    if (!threadPageValues::showLightedSection(detail)) {
        // The section goes with its state. The next page that has lighted replies makes a new one,
        // which starts from the collapse setting again.
        delete m_lighted.data();
        m_lightedSlot->hide();
        return;
    }
    ThreadLightedRepliesConfig config;
    config.replies = detail.lights;
    config.maxContentWidth = m_maxContentWidth;
    config.currentUserPuid = currentUserPuid();
    QStringList lightedPids;
    for (const SingleReplyFloor& reply : detail.lights) {
        lightedPids.append(reply.pid);
    }
    // The functions below ask the model when the section calls them, so their answers are current.
    // The three light fields are snapshots instead, and the handler of the model's changes in the
    // constructor renews them.
    ThreadReplyInteractions* sheets = m_interactions;
    ThreadReplyInteractionsViewModel* lights = &m_interactions->model();
    config.lightedPids = lights->effectiveLitPids(lightedPids);
    config.pendingLightPids = lights->pendingLightPids();
    config.lightCountOverrides = lights->lightCountOverrides();
    config.giftTotalTextFor = [lights](const SingleReplyFloor& reply) {
        return std::optional<QString>(lights->giftTotalText(reply.pid));
    };
    config.isGiftTotalRefreshingFor = [lights](const SingleReplyFloor& reply) {
        return lights->isGiftTotalRefreshing(reply.pid);
    };
    config.onGiftTotalRefreshTapFor = [lights](const SingleReplyFloor& reply) {
        return lights->giftTotalRefreshTapFor(reply);
    };
    config.onLightTapFor = [lights](const SingleReplyFloor& reply) {
        return lights->lightTapFor(reply);
    };
    config.onUnlightTapFor = [lights](const SingleReplyFloor& reply) {
        return lights->unlightTapFor(reply);
    };
    config.onGiftTapFor = [sheets](const SingleReplyFloor& reply) {
        return sheets->giftTapFor(reply);
    };
    // Works in two steps: the section calls this with a reply and gets back the handler for its
    // button. The handler keeps its own copy of the pid, as the reference ends with the call.
    config.onReportTapFor = [this](const SingleReplyFloor& reply) -> std::function<void()> {
        return [this, pid = reply.pid] { actions().handleReplyReportTap(pid); };
    };
    config.onReplyTapFor = [this](const SingleReplyFloor& reply) -> std::function<void()> {
        return [this, reply] {
            replyFlow().openReplyComposer(
                threadPageReply::lightedReplyContextLabel(reply),
                threadPageReply::replyContextPreviewFromHtml(reply.content), reply.pid);
        };
    };
    config.onViewRepliesTapFor = [sheets](const SingleReplyFloor& reply) {
        std::function<void()> action;
        // A reply without answers gets an empty function. A lighted reply has no index in the
        // page's list, so the floor number passed on is the server's, where floorConfig() works
        // one out from index and page.
        if (reply.replyNum >= 1) {
            action = [sheets, reply] { sheets->openReplyChain(reply, reply.serverFloorNumber); };
        }
        return action;
    };
    config.onOnlyThisAuthorTapFor = [this](const SingleReplyFloor& reply) {
        std::function<void()> action;
        // An author without a usable identity gets an empty function, since there would be nothing
        // to filter by.
        if (const auto identity = preferredIdentity(reply.meta.author)) {
            action = [this, identity = *identity] {
                runAfterClick([this, identity] { applyAuthorFilter(identity); });
            };
        }
        return action;
    };
    // An existing section is kept and only gets the new config; the collapse setting, the signals
    // and the place in the layout belong to its creation. Without a settings view model a new
    // section starts expanded.
    if (m_lighted) {
        m_lighted->setConfig(std::move(config));
    } else {
        const auto* settings = m_context.tryRead<AppSettingsViewModel>();
        config.initiallyCollapsed =
            settings && settings->settings().defaultCollapseLightedReplies();
        m_lighted =
            new ThreadLightedRepliesSection(m_context, std::move(config), m_scroll, m_lightedSlot);
        connectPostSignals(m_lighted);
        connect(m_lighted, &ThreadLightedRepliesSection::userHomeRequested, this,
                &ThreadPageBody::openUserHome);
        m_lightedSlot->layout()->addWidget(m_lighted);
    }
    m_lightedSlot->show();
}

void ThreadPageBody::syncFloors(const ThreadDetail& detail)
{
    // The replies and their page are stored before the column gets its items: it may ask for cards
    // at once, and floorConfig() then reads both by index.
    m_replies = detail.replies;
    m_repliesPage = detail.page;
    m_floors->setItems(replyCardKeys(m_replies));
}

void ThreadPageBody::syncBottomBar()
{
    const std::optional<ThreadDetail>& detail = m_viewModel.detail();
    if (!detail || m_syncingActionBar) {
        return;
    }
    ThreadActionsViewModel& actions = m_actions->viewModel();
    // setThread() can emit the change signal that leads back to this method. The flag makes that
    // nested call return at once; without it the two could call each other without end. The config
    // is filled afterwards, so it shows the state for the new thread.
    m_syncingActionBar = true;
    actions.setThread(m_viewModel.tid(), detail);
    m_syncingActionBar = false;

    const bool ownThread = actions.isOwnThread();
    ThreadBottomBarConfig config;
    config.recommendState = actions.recommendState();
    config.autoProbeRecommendState = actions.autoProbeRecommend();
    // A favourite state that is not known yet shows as not favourited.
    config.isFavorited = actions.isFavorited().value_or(false);
    config.tid = m_viewModel.tid();
    config.threadTitle = detail->thread.title;
    config.isOnlyOp = m_viewModel.isOnlyOp();
    config.canReport = !ownThread;
    ThreadActionsViewModel* model = &actions;
    config.onFavoriteTap = [model] { model->toggleFavorite(); };
    config.onCopyLinkTap = [model] { model->copyLink(); };
    config.onRecommendTap = [model] { model->toggleRecommend(); };
    config.onProbeRecommendTap = [model] { model->probeRecommend(); };
    config.onDislikeTap = [model] { model->dislike(); };
    config.onReportTap = [model] {
        model->requestReport(ThreadActionsViewModel::ReportTarget::mainPost);
    };
    // The reader's own thread can be edited but not reported, so the edit handler is set exactly
    // when canReport is false.
    if (ownThread) {
        config.onEditThreadTap = [model] { model->editThread(); };
    }
    config.onOnlyOpTap = [this] {
        runAfterClick([this] {
            // The filter is read when the action runs, not when the bar was configured, so the one
            // button both sets and clears it. If the author has no usable identity, the tap
            // changes nothing.
            if (m_viewModel.isOnlyOp()) {
                clearAuthorFilter();
            } else if (const auto& shown = m_viewModel.detail()) {
                if (const auto identity = preferredIdentity(shown->thread.meta.author)) {
                    applyAuthorFilter(*identity);
                }
            }
        });
    };
    m_actionBar->setConfig(std::move(config));
}

ReplyFloorConfig ThreadPageBody::floorConfig(qsizetype index) const
{
    // index has to lie within m_replies. It does for the column's own calls, because syncFloors()
    // makes the column's keys from this same list.
    const SingleReplyFloor& reply = m_replies.at(index);
    ReplyFloorConfig config;
    config.reply = reply;
    config.floorNumber = threadPageLayout::floorNumber(reply, int(index), m_repliesPage);
    config.maxContentWidth = m_maxContentWidth;
    config.cardKeyPrefix = kFloorKeyPrefix;
    config.showActionRow = true;
    config.currentUserPuid = currentUserPuid();
    // The config itself is only read together here, but its handlers later call methods that are
    // not const, so they need a pointer without it.
    auto* self = const_cast<ThreadPageBody*>(this);
    ThreadReplyInteractions* sheets = m_interactions;
    ThreadReplyInteractionsViewModel* lights = &m_interactions->model();
    config.isLighted = lights->isLighted(reply.pid);
    config.isLightPending = lights->isLightPending(reply.pid);
    config.lightCount = lights->lightCountOverride(reply.pid);
    config.giftTotalText = lights->giftTotalText(reply.pid);
    config.isGiftTotalRefreshing = lights->isGiftTotalRefreshing(reply.pid);
    config.onGiftTotalRefreshTap = lights->giftTotalRefreshTapFor(reply);
    config.onLightTap = lights->lightTapFor(reply);
    config.onUnlightTap = lights->unlightTapFor(reply);
    config.onGiftTap = sheets->giftTapFor(reply);
    config.onReportTap = [self, pid = reply.pid] { self->actions().handleReplyReportTap(pid); };
    // The handler keeps a copy of the reply: m_replies is replaced with the next page, while the
    // composer may be asked for from a card that is still there. A reply without a floor number
    // passes 0 to the label.
    config.onReplyTap = [self, reply, floor = config.floorNumber.value_or(0)] {
        self->replyFlow().openReplyComposer(
            threadPageReply::floorReplyContextLabel(floor, reply.meta.author.puname),
            threadPageReply::replyContextPreviewFromHtml(reply.content), reply.pid);
    };
    if (reply.replyNum >= 1) {
        // Here the number stays optional, so the chain sheet can tell a missing one from a floor
        // 0.
        config.onViewRepliesTap = [sheets, reply, floor = config.floorNumber] {
            sheets->openReplyChain(reply, floor);
        };
    }
    if (const auto identity = preferredIdentity(reply.meta.author)) {
        config.onOnlyThisAuthorTap = [self, identity = *identity] {
            self->runAfterClick([self, identity] { self->applyAuthorFilter(identity); });
        };
    }
    return config;
}

ReplyFloor* ThreadPageBody::makeFloor(qsizetype index, QWidget* column)
{
    auto* floor = new ReplyFloor(m_context, floorConfig(index), column);
    // Inserting again under the same pid replaces the older entry, so floorForPid() finds the
    // newest card of a reply that was dropped and made again.
    m_floorByPid.insert(m_replies.at(index).pid, floor);
    connectPostSignals(floor);
    connect(floor, &ReplyFloor::userHomeRequested, this, &ThreadPageBody::openUserHome);
    return floor;
}

// The signals are named through the concrete classes, so the source has to be cast to one of the
// three. Another type would match no branch and stay unconnected, without a warning.
void ThreadPageBody::connectPostSignals(QObject* source)
{
    const auto openLink = [this](const QString& href) {
        postContentNavigation::openLink(this, href);
    };
    const auto openGallery = [this](const QStringList& imageUrls, int index,
                                    const QStringList& saveImageUrls,
                                    const QVariantList& heroTags) {
        postContentNavigation::openPhotoGallery(this, imageUrls, index, saveImageUrls, heroTags);
    };
    if (auto* floor = qobject_cast<ReplyFloor*>(source)) {
        connect(floor, &ReplyFloor::linkTapped, this, openLink);
        connect(floor, &ReplyFloor::openPhotoGalleryRequested, this, openGallery);
    } else if (auto* main = qobject_cast<ThreadMainFloorWidget*>(source)) {
        connect(main, &ThreadMainFloorWidget::linkTapped, this, openLink);
        connect(main, &ThreadMainFloorWidget::openPhotoGalleryRequested, this, openGallery);
    } else if (auto* lighted = qobject_cast<ThreadLightedRepliesSection*>(source)) {
        connect(lighted, &ThreadLightedRepliesSection::linkTapped, this, openLink);
        connect(lighted, &ThreadLightedRepliesSection::openPhotoGalleryRequested, this,
                openGallery);
    }
}

void ThreadPageBody::openUserHome(const AuthorIdentity& identity)
{
    // One of the two ids is filled: an identity of the kind euid goes to euid, and any other kind
    // goes to puid.
    UserHomeIdentityOptions ids;
    (identity.kind() == AuthorIdentityKind::euid ? ids.euid : ids.puid) = identity.value();
    detach(AppNavigationExtensions::pushUserHome(this, ids), this,
           QStringLiteral("open a user home"));
}

void ThreadPageBody::jumpToPage(int page)
{
    // Done even if the page stays the same: a reply that an earlier request still wants to scroll
    // to must not pull the reader away after a jump of their own.
    m_aids->clearPendingTarget();
    if (page == m_viewModel.page()) {
        return;
    }
    m_aids->animateToTop();
    // The second argument is true when the page is the last one by the present total: with 7
    // pages, 7 gives true and 6 gives false. The number is not checked here; the callers offer
    // pages within the range.
    detach(m_viewModel.jumpToPage(page, page == m_viewModel.totalPages()), this,
           QStringLiteral("load a thread page"));
}

void ThreadPageBody::applyAuthorFilter(const AuthorIdentity& identity)
{
    m_aids->clearPendingTarget();
    // All three have to hold before the tap is ignored. With the same author on page 3, or after a
    // load that did not end as loaded, the filter is applied again.
    if (m_viewModel.authorIdentity() == identity && m_viewModel.page() == 1 &&
        m_viewModel.state() == ThreadDetailState::loaded) {
        return;
    }
    m_aids->scrollToTopIfNeeded();
    detach(m_viewModel.applyAuthorFilter(identity), this, QStringLiteral("filter a thread"));
}

void ThreadPageBody::clearAuthorFilter()
{
    m_aids->clearPendingTarget();
    // The counterpart of applyAuthorFilter(): without a filter the call still goes to the model
    // when the reader is on a later page or the page is not loaded.
    if (!m_viewModel.authorIdentity() && m_viewModel.page() == 1 &&
        m_viewModel.state() == ThreadDetailState::loaded) {
        return;
    }
    m_aids->scrollToTopIfNeeded();
    detach(m_viewModel.clearAuthorFilter(), this, QStringLiteral("clear a thread filter"));
}

void ThreadPageBody::refresh()
{
    // Serves the refresh button and the refresh key, so repeated presses during a load start no
    // second one. Pull to refresh calls the model directly, since it needs the task that this
    // method detaches.
    if (m_viewModel.state() == ThreadDetailState::loading) {
        return;
    }
    detach(m_viewModel.refresh(), this, QStringLiteral("refresh a thread page"));
}

// A timer of zero runs from the event loop, after the click's handlers have returned. With the
// page as its context, the action is dropped if the page is destroyed first.
void ThreadPageBody::runAfterClick(std::function<void()> action)
{
    // The click's button may go with the rebuild that the action causes.
    QTimer::singleShot(0, this, std::move(action));
}

void ThreadPageBody::applyWidth()
{
    const double width = this->width();
    const double maxContent = threadPageLayout::maxContentWidth(width);
    // Comparing doubles exactly is enough, since equal widths give equal results. A resize that
    // leaves the limit unchanged ends here and touches no card.
    if (maxContent == m_maxContentWidth) {
        return;
    }
    // Stored before the sections are synced, because their configs read it.
    m_maxContentWidth = maxContent;
    m_divider->setMaxContentWidth(maxContent);
    if (m_mainFloor) {
        m_mainFloor->setMaxContentWidth(maxContent);
    }
    // In the first rebuild() m_lastState is not yet updated when this runs, so nothing is built
    // here, and rebuildContent() does it once with the right width.
    if (const auto& detail = m_viewModel.detail();
        detail && m_lastState != ThreadDetailState::initial) {
        if (m_lighted) {
            syncLightedSection(*detail);
        }
        syncFloors(*detail);
    }
}

void ThreadPageBody::placeChildren()
{
    const int w = width();
    const int h = height();
    const int barHeight = m_bottomSlot->sizeHint().height();
    m_bottomSlot->setGeometry(0, h - barHeight, w, barHeight);
    m_bottomSlot->setTrailingReserveWidth(threadPageLayout::trailingReserveWidth(w));
    const int bodyBottom = h - barHeight;
    // The column is centred in the page: with w 1000 and a column of 700 it starts at 150.
    const int columnWidth = int(threadPageLayout::columnWidth(w));
    const int columnX = (w - columnWidth) / 2;
    const int headerHeight = threadPageLayout::titleHeaderHeight(m_viewModel.totalPages());
    m_header->setGeometry(columnX, 0, columnWidth, headerHeight);
    // The page pill and the quick-scroll buttons stand in a row of their own under the page
    // column, and the reply button in the bar's reserved end, so that none of them covers the
    // text at any width.
    const int rowTop = bodyBottom - threadPageLayout::pillBottomGap -
                       sizeOr(m_pill, QSize(112, 40)).height() - kFloatingRowGap;
    // The scroll area spans the full width, so the margins beside the column scroll as well. In a
    // window lower than header and pill row together the height becomes 0 instead of negative.
    m_scroll->setGeometry(0, headerHeight, w, std::max(0, rowTop - headerHeight));
    // The cover starts at 0 and so lies over the header too, but it ends above the bottom bar,
    // which stays in reach during a load.
    m_cover->setGeometry(0, 0, w, std::max(0, bodyBottom));

    // Bottom to top: the bar, the page column with its pill, the cover, then the buttons.
    m_scroll->lower();
    m_header->raise();
    m_pill->raise();
    m_refresh->raise();
    m_cover->raise();
    m_bottomSlot->raise();
    // Comes last because the floating buttons raise themselves, and they have to end up above the
    // cover and the bar.
    placeFloatingButtons();
}

void ThreadPageBody::placeFloatingButtons()
{
    const int w = width();
    const int right = w - kFabEndMargin;
    m_replyButton->move(right - ThreadReplyButton::kSize,
                        height() - kFabBottomMargin - ThreadReplyButton::kSize);
    m_replyButton->raise();

    // One row under the page column: the quick-scroll buttons at its end, the last of them
    // over the reply button, and the page pill with its refresh button in the middle, moved
    // towards the start when the buttons need the room.
    const QSize pill = sizeOr(m_pill, QSize(112, 40));
    const QSize refresh = sizeOr(m_refresh, QSize(40, 40));
    const int bodyBottom = height() - m_bottomSlot->sizeHint().height();
    const int rowY = bodyBottom - threadPageLayout::pillBottomGap - pill.height();
    const int quick = ThreadQuickScrollButton::kSize;
    // Moves the row's end in by half the difference of the two sizes, so that the quick-scroll
    // buttons stand centred over the reply button. With sizes of 56 and 40 that would be 8.
    int x = right - (ThreadReplyButton::kSize - quick) / 2;
    // Used when no quick-scroll button is shown. The gap added here is as large as the one taken
    // off for groupEnd, so the pill's group may then reach up to x.
    int quickStart = x + kQuickButtonGap;
    const std::array<ThreadQuickScrollButton*, 3> endFirst = {
        m_scrollBottomButton, m_scrollRepliesButton, m_scrollTopButton};
    // Goes from the end towards the start, and a button that is not shown leaves no hole. With x
    // 376 and a size of 40, the first shown one stands at 336 and the next at 288, 8 apart.
    for (ThreadQuickScrollButton* button : endFirst) {
        if (!button->isShown()) {
            continue;
        }
        x -= quick;
        button->move(x, rowY + (pill.height() - quick) / 2);
        button->raise();
        quickStart = x;
        x -= kQuickButtonGap;
    }
    const int group = pill.width() + threadPageLayout::pillActionGap + refresh.width();
    int pillX = (w - pill.width()) / 2;
    const int groupEnd = quickStart - kFloatingRowGap;
    // The pill alone is centred, and its refresh button hangs on after it. With w 400, a pill of
    // 112, a group of 160 and groupEnd 280, pillX starts at 144; 144 + 160 passes 280, so it moves
    // to 120. The side margin is the lower limit.
    if (pillX + group > groupEnd) {
        pillX = std::max(threadPageLayout::sideMargin(w), groupEnd - group);
    }
    m_pill->setGeometry(pillX, rowY, pill.width(), pill.height());
    m_refresh->setGeometry(pillX + pill.width() + threadPageLayout::pillActionGap,
                           rowY + (pill.height() - refresh.height()) / 2, refresh.width(),
                           refresh.height());
}

void ThreadPageBody::applyQuickScrollFlags(QuickScrollFlags flags)
{
    m_scrollTopButton->setShown(flags.top);
    m_scrollRepliesButton->setShown(flags.repliesStart);
    m_scrollBottomButton->setShown(flags.bottom);
    // The row is packed from the shown buttons, so a change of one can move the others and the
    // pill.
    placeFloatingButtons();
}

void ThreadPageBody::syncContentSize()
{
    const QWidget* viewport = m_scroll->viewport();
    const int pageWidth = width();
    const int viewportWidth = viewport->width();
    const int side = threadPageLayout::sideMargin(pageWidth);
    const int columnWidth = int(threadPageLayout::columnWidth(pageWidth));
    // Counted from the page's width and not the viewport's, so the text keeps its left edge when a
    // scroll bar takes some of the viewport.
    const int left = (pageWidth - columnWidth) / 2 + side;
    // The right margin absorbs the scroll bar. With a page of 1000, a column of 700 and a side of
    // 16, left is 166 and the text 668 wide; a viewport of 990 gives 156 on the right and the text
    // stays 668. In a narrow window the margin stops at side, and the text gives way instead.
    const int right = std::max(side, viewportWidth - (left + columnWidth - 2 * side));
    m_column->setContentsMargins(left, kColumnTop, right, 0);
    // The margins are set first because the content's height depends on how the text wraps between
    // them.
    m_sizer->fit();
    syncStickyHeader();
}

void ThreadPageBody::syncStickyHeader()
{
    if (m_lighted) {
        // The viewport's top edge in the section's own coordinates: 120 when the section begins
        // 120 pixels above the visible part, -50 when it begins 50 below its top.
        m_lighted->setViewportTop(m_lighted->mapFrom(m_scroll->viewport(), QPoint(0, 0)).y());
    }
}

void ThreadPageBody::keyPressEvent(QKeyEvent* event)
{
    // Keys that the scroll keys don't take go on to the base class, which leaves them to the
    // parent widget.
    if (m_scrollKeys->handle(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ThreadPageBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The width limit goes first as it can change the cards, then the geometry, then the margins,
    // which need the viewport's new width.
    applyWidth();
    placeChildren();
    syncContentSize();
}

void ThreadPageBody::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Repeated here because the layout may have been worked out while the page was hidden, before
    // its parts had their final size hints.
    placeChildren();
    syncContentSize();
    m_aids->scheduleQuickActionSync();
    // A control inside the page that already has the focus keeps it. Otherwise the scroll area
    // takes it, so that the keys work without a click.
    if (!m_scroll->hasFocus() && !isAncestorOf(QApplication::focusWidget())) {
        m_scroll->setFocus(Qt::OtherFocusReason);
    }
}

void ThreadPageBody::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Fills the parts that the scroll area leaves free, such as the pill's row and the space
    // beside the header. The colour is read at each paint, so it follows the theme.
    painter.fillRect(rect(), PelorandThemeContext::colorScheme(this).surface);
}
