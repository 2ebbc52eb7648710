/*
 * Shows a signed-in user's private conversations, or a login request when signed out, as two pages
 * of one stacked widget. The constructor joins a paged list body to the view model through an
 * adapter made of small callbacks, then puts a toolbar and an inline error box around the rows.
 * State comes back through the model's changed signal, which runs sync() to copy it into the
 * widgets, while the chip, the retry button and the adapter's callbacks call the model. The tab
 * and those callbacks hold the model by reference, so it must outlive the tab.
 */
#include "pages/message/private_messages_tab.h"

#include "theme/app_palette.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/detach.h"
#include "viewModels/message/notifier_paged_list_adapter.h"
#include "viewModels/message/private_message_list_view_model.h"
#include "widgets/common/choice_chip.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/glyph_icon.h"
#include "widgets/common/paged_list_body.h"
#include "widgets/common/state_panel.h"
#include "widgets/private_message/private_message_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A model that has no list yet counts as zero loaded, so callers need no null check of their own.
qsizetype loadedCount(const PrivateMessageListViewModel& model)
{
    return model.messageList() ? model.messageList()->dataList.size() : 0;
}

// The inline error box: the error container colour at 60 %, rounded.
class InlineErrorBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Looked up at each paint and not stored, so a repaint is enough to pick up a new colour
        // scheme.
        painter.setBrush(withAlpha(PelorandThemeContext::colorScheme(this).errorContainer, 0.6));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

} // namespace

PrivateMessagesTab::PrivateMessagesTab(PrivateMessageListViewModel& model, ImageLoader* loader,
                                       bool loggedIn, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_stack(new QStackedWidget(this))
    , m_login([this] {
        // Runs when m_login is first asked for its widget. It can use m_stack because that member
        // is declared, and so initialised, before m_login. It adds the panel to the stack itself,
        // since setCurrentWidget() works only with widgets the stack already holds.
        auto* login = new StatePanel(m_stack);
        login->setObjectName(QStringLiteral("private-messages-login-required"));
        login->setIcon({appIcons::lock, &ColorScheme::primary});
        login->setTitle(QStringLiteral("未登录"));
        login->setMessage(QStringLiteral("登录后可查看最近私信会话。"));
        login->setAction(QStringLiteral("去登录"), appIcons::login, ButtonVariant::filled);
        connect(login, &StatePanel::actionTriggered, this, &PrivateMessagesTab::loginRequested);
        m_stack->addWidget(login);
        return login;
    })
{
    setObjectName(QStringLiteral("private-messages-tab"));
    // The adapter keeps no copy of the list state: each callback reads the model when called. A
    // failure is reported in two ways. With 0 conversations loaded, errorText carries the message
    // and failed is true; with 20 loaded, errorText is empty but failed is still true, and sync()
    // puts the message in the inline box.
    m_adapter = std::make_unique<NotifierPagedListAdapter>(NotifierPagedListAdapter::Source{
        .notifier = &model,
        .itemCount = [&model] { return loadedCount(model); },
        .isLoading = [&model] { return model.isLoading(); },
        .hasNextPage = [&model] { return !model.hasReachedEnd(); },
        // With conversations shown, the failure shows above them instead.
        .errorText = [&model]() -> std::optional<QString> {
            return loadedCount(model) == 0 ? model.errorMessage() : std::nullopt;
        },
        .failed = [&model] { return model.errorMessage().has_value(); },
        .refresh = [&model] { return model.refresh(); },
        .loadMore = [&model] { return model.loadMore(); },
    });

    PagedListMetrics metrics;
    metrics.loadMoreDistance = kLoadMoreDistance;
    PagedListBody::CardFactory factory;
    // Keys follow the order of dataList, so key number i belongs to the conversation that create()
    // reads at index i. A missing list gives no keys.
    factory.rows = [this] {
        PagedListBody::RowKeys keys;
        if (m_model.messageList()) {
            for (const PrivateMessagePeek& peek : m_model.messageList()->dataList) {
                keys.keys.append(QStringLiteral("private-message-card-%1").arg(peek.sid));
            }
        }
        return keys;
    };
    factory.create = [this, loader](qsizetype index, QWidget* column) -> QWidget* {
        // The list is dereferenced unchecked: index must come from the current rows, which are
        // empty when there is no list.
        const PrivateMessagePeek& peek = m_model.messageList()->dataList.at(index);
        auto* card = new PrivateMessageCard(peek, loader, column);
        // The tap asks the card for its conversation. Capturing peek would keep a reference into
        // the model's list, which need not last as long as the card.
        connect(card, &PrivateMessageCard::tapped, this,
                [this, card] { Q_EMIT conversationTapped(card->conversation()); });
        return card;
    };
    factory.namesCards = false;
    m_body = new PagedListBody(*m_adapter, std::move(factory), metrics, m_stack);
    m_body->setObjectName(QStringLiteral("private-messages-list"));
    m_body->setEndTexts(QStringLiteral("—— 后面没有了 ——"), QStringLiteral("继续上滑加载更多"));
    m_body->setRefreshAction(QStringLiteral("refresh the conversations"));
    m_body->configureLoadingPanel([](StatePanel& loading) {
        loading.setTitle(QStringLiteral("正在加载消息"));
        loading.setMessage(QStringLiteral("稍等一下，马上把最新动态带出来。"));
    });
    m_body->configureErrorPanel([](StatePanel& error) {
        error.setIcon({appIcons::alertCircleOutline, &ColorScheme::error});
        error.setAction(QStringLiteral("重试"), appIcons::refresh, ButtonVariant::filled);
    });
    // The texts are set here as well as in sync(), so a panel that is configured after the filter
    // was switched starts with the right wording.
    m_body->configureEmptyPanel([this](StatePanel& empty) {
        empty.setAction(QStringLiteral("重新加载"), appIcons::refresh, ButtonVariant::tonal);
        syncEmptyPanel(empty);
    });

    auto* toolbar = new QWidget(m_body->content());
    toolbar->setObjectName(QStringLiteral("private-messages-toolbar"));
    auto* toolbarColumn = new QVBoxLayout(toolbar);
    toolbarColumn->setContentsMargins(16, 12, 16, 4);
    toolbarColumn->setSpacing(8);
    m_toolbarLine =
        new ClampedLabel(TextRole::bodyMedium, &ColorScheme::onSurfaceVariant, 1, toolbar);
    m_toolbarLine->setObjectName(QStringLiteral("private-messages-toolbar-line"));
    toolbarColumn->addWidget(m_toolbarLine);
    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(12);
    m_chip = new ChoiceChip(QStringLiteral("仅看未读"), toolbar);
    m_chip->setObjectName(QStringLiteral("private-messages-unread-only"));
    chipRow->addWidget(m_chip);
    m_loadedCount =
        new ClampedLabel(TextRole::labelMedium, &ColorScheme::onSurfaceVariant, 1, toolbar);
    m_loadedCount->setObjectName(QStringLiteral("private-messages-loaded-count"));
    // On the chip's centre line.
    chipRow->addWidget(m_loadedCount, 1, Qt::AlignVCenter);
    toolbarColumn->addLayout(chipRow);
    m_body->setHeader(toolbar);
    // A button's clicked signal comes from a click and not from setChecked(), so sync() can set
    // the chip's state without starting another filter request.
    connect(m_chip, &ChoiceChip::clicked, this, [this](bool checked) {
        detach(m_model.setUnreadOnly(checked), this, QStringLiteral("filter the conversations"));
    });

    // Sits above the rows as the list header and stays in place; sync() only fills and shows or
    // hides it.
    m_inlineError = new InlineErrorBox(m_body->rowsSection());
    m_inlineError->setObjectName(QStringLiteral("private-messages-inline-error"));
    auto* errorRow = new QHBoxLayout(m_inlineError);
    errorRow->setContentsMargins(12, 8, 8, 8);
    errorRow->setSpacing(8);
    errorRow->addWidget(new GlyphIcon(
        appIcons::informationOutline, 18, [](const ColorScheme& s) { return s.error; },
        m_inlineError));
    m_inlineErrorText =
        new ClampedLabel(TextRole::bodyMedium, &ColorScheme::onErrorContainer, 3, m_inlineError);
    errorRow->addWidget(m_inlineErrorText, 1);
    auto* retry = new QPushButton(QStringLiteral("重试"), m_inlineError);
    retry->setObjectName(QStringLiteral("private-messages-inline-retry"));
    setButtonVariant(retry, ButtonVariant::text);
    // Reloads through the same model call as the adapter's refresh callback. The slot cannot wait
    // for the task, so it is detached.
    connect(retry, &QPushButton::clicked, this, [this] {
        detach(m_model.refresh(), this, QStringLiteral("refresh the conversations"));
    });
    errorRow->addWidget(retry);
    m_body->setListHeader(m_inlineError);

    m_stack->addWidget(m_body);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    // The first sync() has to come after the widgets above are made, because it uses them without
    // null checks. setLoggedIn() comes last, when the body is already in the stack and can be
    // selected.
    connect(&m_model, &ChangeNotifier::changed, this, &PrivateMessagesTab::sync);
    sync();
    setLoggedIn(loggedIn);
}

// Members are destroyed before the base class deletes the child widgets. Without the explicit
// delete, m_adapter would be gone while m_body still held a reference to it.
PrivateMessagesTab::~PrivateMessagesTab()
{
    // The body reads the adapter until it goes.
    delete m_body;
}

void PrivateMessagesTab::setLoggedIn(bool loggedIn)
{
    // Only the page in view changes: neither the model nor the loaded rows are touched, so signing
    // out here does not clear the list.
    m_loggedIn = loggedIn;
    // The login view is built the first time it shows.
    m_stack->setCurrentWidget(loggedIn ? static_cast<QWidget*>(m_body) : m_login.get());
}

void PrivateMessagesTab::sync()
{
    // Safe to run again at any change, since it derives the widgets' state from the model and
    // keeps none of its own.
    const bool unreadOnly = m_model.unreadOnly();
    m_toolbarLine->setDisplayText(unreadOnly ? QStringLiteral("当前仅显示未读会话")
                                             : QStringLiteral("切换到私信列表查看最近会话。"));
    m_chip->setChecked(unreadOnly);
    // With the chip disabled during a load, a click cannot ask for another filter before that load
    // ends.
    m_chip->setEnabled(!m_model.isLoading());
    m_loadedCount->setDisplayText(QStringLiteral("已加载 ") +
                                  QString::number(loadedCount(m_model)) +
                                  QStringLiteral(" 条会话"));
    // Null until the body has built its empty panel; before that there is nothing to update.
    if (StatePanel* empty = m_body->builtEmptyPanel()) {
        syncEmptyPanel(*empty);
    }
    // Both conditions are needed. An error with nothing loaded belongs to the body's error panel,
    // so showing it here too would repeat it.
    const bool showInline = m_model.errorMessage().has_value() && loadedCount(m_model) > 0;
    if (showInline) {
        m_inlineErrorText->setDisplayText(*m_model.errorMessage());
    }
    m_inlineError->setVisible(showInline);
}

void PrivateMessagesTab::syncEmptyPanel(StatePanel& empty) const
{
    // Takes the panel as an argument so that the configure callback and sync() can share the
    // wording.
    const bool unreadOnly = m_model.unreadOnly();
    empty.setIcon({unreadOnly ? appIcons::emailOutline : appIcons::email});
    empty.setTitle(unreadOnly ? QStringLiteral("暂时没有未读消息") : QStringLiteral("暂无消息"));
    empty.setMessage(unreadOnly ? QStringLiteral("可以切回全部消息看看。")
                                : QStringLiteral("下拉刷新后再来看看。"));
}
