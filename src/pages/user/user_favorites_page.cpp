/*
 * Shows the favourites list of whoever is signed in, with a full-page notice over it whenever
 * there is nothing to list. An identity change runs syncIdentity(), which tears down the old list
 * and, when signed in, builds a new model and list under one holder widget. From then on the
 * model's changes run syncState(), which picks between the list and the loading, error or empty
 * notice. The login notice uses the same notice widget, so a state has to set or hide whatever an
 * earlier one may have left on it.
 */
#include "pages/user/user_favorites_page.h"

#include "navigation/app_navigation_extensions.h"
#include "services/media/image_loader.h"
#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "viewModels/message/notifier_paged_list_adapter.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "viewModels/user/user_favorites_view_model.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/paged_list_body.h"
#include "widgets/common/state_panel.h"
#include "widgets/user/user_home_thread_card.h"
#include "widgets/user/user_page_icons.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

namespace {

PagedListMetrics favoritesListMetrics()
{
    PagedListMetrics metrics;
    metrics.loadMoreDistance = UserFavoritesPage::loadMoreDistance;
    metrics.estimatedCardHeight = 180;
    metrics.pullToRefresh = false;
    return metrics;
}

} // namespace

UserFavoritesPage::UserFavoritesPage(AppContext& context, QWidget* parent)
    : PageScaffold(Frame::appBar, QStringLiteral("收藏"), parent)
    , m_context(context)
    , m_identity(context.tryRead<CurrentUserIdentityController>())
    , m_images(context.tryRead<ImageLoader>())
{
    setObjectName(QStringLiteral("user-favorites-page"));
    // Without an identity controller there is nothing to follow, and syncIdentity() treats the
    // user as signed out.
    if (m_identity) {
        connect(m_identity, &ChangeNotifier::changed, this, &UserFavoritesPage::syncIdentity);
    }
    syncIdentity();
}

UserFavoritesViewModel* UserFavoritesPage::viewModel() const
{
    return m_model;
}

PagedListBody* UserFavoritesPage::listBody() const
{
    return m_body;
}

// Notifications that leave the signed-in state as it was stop at the first check, so the list and
// its scroll position survive them. m_started lets the very first call through: a signed-out user
// would otherwise match the initial false of m_signedIn and get no notice.
void UserFavoritesPage::syncIdentity()
{
    const bool signedIn = m_identity && m_identity->identity().isAuthenticated;
    if (m_started && signedIn == m_signedIn) {
        return;
    }
    m_started = true;
    m_signedIn = signedIn;
    // The list and its view model go with the body.
    setBody(nullptr);
    UserFavoritesViewModel* model =
        signedIn ? UserFavoritesViewModel::fromContext(m_context) : nullptr;
    // Reached when signed out, and also when signed in but no model could be made. In that second
    // case the title is empty and the login button is hidden, as logging in would not help.
    if (!model) {
        PageScaffold* notice = ensureNotice();
        notice->setObjectName(QStringLiteral("favorites-login-required"));
        m_panel->setBusy(false);
        m_panel->setIcon({userPageIcons::bookmark, &ColorScheme::primary});
        m_panel->setTitle(signedIn ? QString() : loginNotice);
        // This has to come before the calls on actionButton(), which may be null until an action
        // has been set; syncState() checks for that.
        m_panel->setAction(QStringLiteral("去登录"), appIcons::login, ButtonVariant::filled);
        m_panel->actionButton()->setObjectName(QStringLiteral("favorites-login-button"));
        m_panel->actionButton()->setVisible(!signedIn);
        return;
    }
    // The order matters: buildList() reads m_model, syncState() puts up the loading notice, and
    // init() comes last so that the list and the notice already follow the model when the load
    // reports its changes.
    m_model = model;
    buildList();
    connect(model, &ChangeNotifier::changed, this, &UserFavoritesPage::syncState);
    syncState();
    detach(model->init(), model, QStringLiteral("load the favorites"));
}

// Model, adapter and list body all become children of one holder, so that dropping the page's body
// drops them together. That is why the closures can keep a plain pointer to the model.
void UserFavoritesPage::buildList()
{
    UserFavoritesViewModel* model = m_model;
    NotifierPagedListAdapter::Source source;
    source.notifier = model;
    source.itemCount = [model] { return model->threads().size(); };
    source.isLoading = [model] { return model->isLoading(); };
    source.hasNextPage = [model] { return !model->isEnd(); };
    source.failed = [model] { return model->errorMessage().has_value(); };
    source.refresh = [model] { return model->refresh(); };
    // While auto load is paused the task ends without loading, so nearing the end of the list
    // fetches nothing until resumeAutoLoad(). A QCoro task starts running at once, so the captured
    // pointer is read before the first suspension and not after it.
    source.loadMore = [model]() -> QCoro::Task<> {
        if (!model->isAutoLoadPaused()) {
            auto loading = model->loadMore();
            co_await std::move(loading);
        }
    };
    auto* holder = new QWidget;
    model->setParent(holder);
    auto* adapter = new NotifierPagedListAdapter(std::move(source), holder);

    PagedListBody::CardFactory factory;
    factory.namesCards = false;
    // The three closures share this snapshot. An index then means the same entry in create and
    // update as it did when the keys were made, even if the model's list has changed in between.
    auto rows = std::make_shared<QList<UserHomeThreadTitle>>();
    factory.rows = [model, rows] {
        *rows = model->threads();
        PagedListBody::RowKeys keys;
        QSet<QString> seen;
        for (qsizetype i = 0; i < rows->size(); ++i) {
            QString key = QStringLiteral("t") + QString::number(rows->at(i).tid);
            // Keys must not repeat within a list. Threads 5, 8 and 5 give "t5", "t8" and
            // "t5-at-2".
            if (seen.contains(key)) {
                key += QStringLiteral("-at-") + QString::number(i);
            }
            seen.insert(key);
            keys.keys.append(key);
        }
        return keys;
    };
    factory.create = [this, rows](qsizetype index, QWidget* column) -> QWidget* {
        const UserHomeThreadTitle& thread = rows->at(index);
        auto* card = new UserHomeThreadCard(thread, false, std::nullopt, column);
        // The tap handler keeps its own copy of the id, because the reference above points into
        // the snapshot, which the next rows() call replaces.
        const QString tid = QString::number(thread.tid);
        connect(card, &TappableCard::tapped, this, [this, tid] {
            detach(AppNavigationExtensions::pushThreadDetail(this, tid), this,
                   QStringLiteral("open a thread"));
        });
        return card;
    };
    // A kept card shows the title its entry has now (an edit may have renamed it).
    factory.update = [rows](QWidget* card, qsizetype index) {
        if (auto* thread = qobject_cast<UserHomeThreadCard*>(card);
            thread && index < rows->size()) {
            thread->setTitle(rows->at(index).title);
        }
    };
    auto* body = new PagedListBody(*adapter, std::move(factory), favoritesListMetrics(), holder);
    body->setObjectName(QStringLiteral("favorites-list"));
    body->setEndTexts(QStringLiteral("—— 后面没有了 ——"));
    body->setRefreshAction(QStringLiteral("load the favorites"));
    // The reader scrolled: a chain paused after pages of other boards may go on.
    connect(body->scrollArea()->verticalScrollBar(), &QAbstractSlider::actionTriggered, model,
            &UserFavoritesViewModel::resumeAutoLoad);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);
    m_body = body;
    setBody(holder);
}

// The checks run from strongest to weakest. Having entries beats everything, so a failed refresh
// or next page leaves the list in view; after that come loading, failure and, last, a list that is
// really empty.
void UserFavoritesPage::syncState()
{
    if (!m_model) {
        return;
    }
    const UserFavoritesViewModel& model = *m_model;
    if (!model.threads().isEmpty()) {
        hideNotice();
        return;
    }
    PageScaffold* notice = ensureNotice();
    // The button may be left over from the login or error state, and of the states below only the
    // error shows it again.
    if (m_panel->actionButton()) {
        m_panel->actionButton()->hide();
    }
    // A model that has not been initialised counts as loading; otherwise the empty text would
    // flash up before the first load begins.
    if (!model.isInitialized() || model.isInitialLoading()) {
        notice->setObjectName(QStringLiteral("favorites-loading"));
        m_panel->setTitle(QString());
        m_panel->setBusy(true);
        return;
    }
    m_panel->setBusy(false);
    if (model.hasInitialLoadError()) {
        notice->setObjectName(QStringLiteral("favorites-error"));
        m_panel->setIcon({appIcons::alertCircleOutline, &ColorScheme::error});
        m_panel->setTitle(model.errorMessage().value_or(UserFavoritesViewModel::loadFailedMessage));
        m_panel->setAction(QStringLiteral("重试"), appIcons::refresh, ButtonVariant::filled);
        m_panel->actionButton()->setObjectName(QStringLiteral("favorites-retry-button"));
        m_panel->actionButton()->show();
        return;
    }
    notice->setObjectName(QStringLiteral("favorites-empty"));
    m_panel->setIcon({userPageIcons::bookmark, &ColorScheme::onSurfaceVariant});
    m_panel->setTitle(emptyNotice);
}

// Returns the notice already shown, or makes one that covers the page. Callers may use m_panel
// right after this call, since both are set together.
PageScaffold* UserFavoritesPage::ensureNotice()
{
    if (m_notice) {
        return m_notice;
    }
    auto* notice = new PageScaffold(Frame::feedback, QString(), this);
    auto* panel = new StatePanel;
    panel->titleLabel()->setObjectName(QStringLiteral("favorites-notice-text"));
    notice->setBody(panel);
    connect(notice, &PageScaffold::backRequested, this,
            [this] { AppNavigationExtensions::popOrGoThreadList(this); });
    // One handler serves both the login and the retry button. It reads the state at the time of
    // the tap, so a reused notice needs no new connection.
    connect(panel, &StatePanel::actionTriggered, this, [this] {
        if (!m_signedIn) {
            detach(AppNavigationExtensions::pushLogin(this), this,
                   QStringLiteral("open the login page"));
        } else if (m_model) {
            detach(m_model->refresh(), m_model, QStringLiteral("load the favorites"));
        }
    });
    m_notice = notice;
    m_panel = panel;
    // No layout manages the notice, so it needs its geometry, show() and raise() here to lie above
    // the list.
    notice->setGeometry(rect());
    notice->show();
    notice->raise();
    return notice;
}

void UserFavoritesPage::hideNotice()
{
    // Deleting a null pointer is harmless, so this may run on every change. The QPointer clears
    // itself, and the next ensureNotice() builds a new notice.
    delete m_notice;
}

void UserFavoritesPage::resizeEvent(QResizeEvent* event)
{
    PageScaffold::resizeEvent(event);
    if (m_notice) {
        m_notice->setGeometry(rect());
    }
}
