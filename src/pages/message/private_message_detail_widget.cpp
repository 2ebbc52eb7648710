/*
 * Keeps the conversation view in step with its view model. Each change runs sync(), which rebuilds
 * m_entries, gives the column one key per entry and then settles the bottom area; the column calls
 * makeEntry() with an index into that same list. Scrolling has two phases: until the first jump to
 * the end is done, no older page loads, and afterwards a position near the top asks for one. After
 * a successful send m_followLatest ties the list to its moving end until the reader scrolls or an
 * older page is requested. Sending runs in coroutines that check whether the widget still exists
 * when they resume.
 */
#include "pages/message/private_message_detail_widget.h"

#include "models/private_message/private_message_detail_utils.h"
#include "utils/detach.h"
#include "utils/single_line_text.h"
#include "utils/text_rules.h"
#include "viewModels/message/private_message_detail_view_model.h"
#include "widgets/common/lazy_card_column.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/scroll_content_sizer.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/state_panel.h"
#include "widgets/private_message/private_message_bubble.h"
#include "widgets/private_message/private_message_composer_bar.h"
#include "widgets/private_message/private_message_conversation_date_divider.h"
#include "widgets/private_message/private_message_conversation_header.h"
#include "widgets/private_message/private_message_empty_conversation_state.h"
#include "widgets/private_message/private_message_history_status_card.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace privateMessageConversation;

namespace {

constexpr int kSideMargin = 16;
// Used by the content layout and by the column, so the status card stands as far from the first
// entry as the entries do from each other.
constexpr int kEntryGap = 12;
constexpr int kScrollToLatestMs = 240;
constexpr int kCopiedSnackBarMs = 1000;

// Serves as the column's key and as the divider's object name, so both stay equal. It holds
// nothing but the day, so a list may have only one divider per day.
QString dividerKey(const DateDividerEntry& divider)
{
    return QStringLiteral("private-message-date-") +
           divider.day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QString PrivateMessageDetailWidget::entryKey(const Entry& entry)
{
    if (const auto* divider = std::get_if<DateDividerEntry>(&entry)) {
        return dividerKey(*divider);
    }
    // A message that comes again with other content gets a card of its own.
    const SinglePrivateMessage& message = std::get<MessageEntry>(entry).message;
    return m_revisions.keyed(QStringLiteral("private-message-entry-") +
                                 QString::number(message.pmid),
                             message.pmid, message);
}

// Members are initialised in the order of their declaration, so m_content has to stay declared
// before the three panels that take it as their parent.
PrivateMessageDetailWidget::PrivateMessageDetailWidget(
    PrivateMessageDetailViewModel& model, ImageLoader* loader, AppSettingsViewModel* settings,
    std::optional<QString> title, std::optional<QString> avatar, double textScale, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_loader(loader)
    , m_settings(settings)
    , m_title(std::move(title))
    , m_avatar(std::move(avatar))
    , m_textScale(textScale)
    , m_header(new PrivateMessageConversationHeader(loader, this))
    , m_scroll(new QScrollArea(this))
    , m_content(new QWidget)
    , m_loading(new StatePanel(m_content))
    , m_status(new PrivateMessageHistoryStatusCard(m_content))
    , m_empty(new PrivateMessageEmptyConversationState(m_content))
    , m_bottom(new QVBoxLayout)
{
    setObjectName(QStringLiteral("private-message-detail"));
    m_scroll->setObjectName(QStringLiteral("private-message-scroll"));
    m_loading->setObjectName(QStringLiteral("private-message-loading"));
    m_loading->setBusy(true);

    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(kSideMargin, 12, kSideMargin, 16);
    contentLayout->setSpacing(kEntryGap);
    // Stretch 1 lets the spinner, and below it the empty state, fill the free height. With both
    // hidden, the stretch of 0 at the end takes that space and the cards stay at the top.
    contentLayout->addWidget(m_loading, 1);
    contentLayout->addWidget(m_status);
    m_column = new LazyCardColumn(
        m_scroll,
        {[this](qsizetype index, QWidget* column) { return makeEntry(index, column); }, {}},
        m_content);
    m_column->setObjectName(QStringLiteral("private-message-entries"));
    m_column->setSpacing(kEntryGap);
    m_column->setEstimatedHeight(96);
    contentLayout->addWidget(m_column);
    contentLayout->addWidget(m_empty, 1);
    contentLayout->addStretch(0);
    m_sizer = new ScrollContentSizer(m_scroll, m_content, [this] { fitContent(); });

    m_pull = new PullToRefresh(m_scroll, [this]() -> QCoro::Task<> { return m_model.refresh(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_scroll, 1);
    m_bottom->setContentsMargins(12, 8, 12, 12);
    // m_bottom was made without a parent; from here on the outer layout owns it. It stays empty
    // until syncBottom() adds something.
    layout->addLayout(m_bottom);

    connect(m_header, &PrivateMessageConversationHeader::backRequested, this,
            &PrivateMessageDetailWidget::backRequested);
    connect(m_header, &PrivateMessageConversationHeader::avatarTapped, this,
            [this] { Q_EMIT userHomeRequested(m_model.puid()); });
    QScrollBar* bar = m_scroll->verticalScrollBar();
    m_latestAnimation = new QPropertyAnimation(bar, "value", this);
    m_latestAnimation->setDuration(kScrollToLatestMs);
    m_latestAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(bar, &QScrollBar::valueChanged, this, &PrivateMessageDetailWidget::maybeLoadOlder);
    // Slots run in the order they were connected, so the list is back at its end before a layout
    // check is queued.
    connect(bar, &QScrollBar::rangeChanged, this, &PrivateMessageDetailWidget::followLatest);
    connect(bar, &QScrollBar::rangeChanged, this, &PrivateMessageDetailWidget::scheduleLayoutCheck);
    // The reader's own scrolling (wheel, keys, the bar) ends following the newest message.
    connect(bar, &QScrollBar::actionTriggered, this,
            &PrivateMessageDetailWidget::stopFollowingLatest);
    connect(&m_model, &ChangeNotifier::changed, this, &PrivateMessageDetailWidget::sync);
    // Has to come after all parts are made, as it uses them. It draws what the model holds
    // already; later calls come from changed().
    sync();
}

PrivateMessageDetailWidget::~PrivateMessageDetailWidget() = default;

void PrivateMessageDetailWidget::fitContent()
{
    m_sizer->fit();
}

// Shows one of three states: the spinner alone while loading without messages, the status card
// with the empty state when there are no messages and nothing loads, or the status card with the
// entries. Reloading an empty conversation therefore brings the spinner back, but the header
// counts as loading only while there is no detail at all.
void PrivateMessageDetailWidget::sync()
{
    const auto& detail = m_model.detail();
    const QList<SinglePrivateMessage> ordered =
        orderedMessages(detail ? detail->pmDetailList : QList<SinglePrivateMessage>{});
    // Both values are set before the column gets its items, because makeEntry() reads them for
    // each bubble.
    m_loginPuid = detail ? std::optional<qint64>(detail->loginPuid) : std::nullopt;
    m_isSystem = m_model.isSystem();
    const bool firstLoad = m_model.isLoading() && ordered.isEmpty();
    HeaderValues values = headerValues(detail, ordered, m_title, m_avatar);
    values.loading = firstLoad && !detail;
    m_header->setValues(values, m_textScale);

    m_loading->setVisible(firstLoad);
    m_status->setVisible(!firstLoad);
    m_status->setState(ordered.size(), values.messageCount, !m_model.hasReachedEnd(),
                       m_model.isLoadingMore());
    m_empty->setVisible(!firstLoad && ordered.isEmpty());
    m_empty->setSystem(m_isSystem);

    // Replaced before setItems(), since the column's indexes point into this list; keys and
    // entries must agree in number and order.
    m_entries = buildEntries(ordered);
    QStringList keys;
    keys.reserve(m_entries.size());
    for (const Entry& entry : std::as_const(m_entries)) {
        keys.append(entryKey(entry));
    }
    m_column->setVisible(!firstLoad && !ordered.isEmpty());
    // Older messages come above the ones in view, which stay where they are.
    m_column->setItems(keys, LazyCardColumn::Placement::keepInSight);
    fitContent();
    syncBottom();
    if (!ordered.isEmpty()) {
        // Asked on every sync with messages; once the first jump is queued or done, the call
        // returns at once.
        scheduleInitialScrollToLatest();
    }
}

// Before the first page neither widget exists; afterwards there is the composer if the model can
// send, otherwise the banner. What no longer fits is deleted before the other is made, so the two
// never stand together. A composer that still fits is kept, and with it the draft being typed.
void PrivateMessageDetailWidget::syncBottom()
{
    const bool loaded = m_model.detail().has_value();
    const bool composer = loaded && m_model.canSend();
    const QString bannerText = m_isSystem ? PrivateMessageDetailViewModel::systemConversationText
                                          : PrivateMessageDetailViewModel::bannedText;
    if (!composer && m_composer) {
        delete m_composer;
        m_composer = nullptr;
    }
    // Also drops a banner whose text has changed, for instance when the conversation turns out to
    // be a system one; the branch further down then makes a new one.
    if ((!loaded || composer || (m_banner && m_banner->message() != bannerText)) && m_banner) {
        delete m_banner;
        m_banner = nullptr;
    }
    if (composer && !m_composer) {
        m_composer = new PrivateMessageComposerBar(this);
        connect(m_composer, &PrivateMessageComposerBar::sendTextRequested, this, [this] {
            detach(handleSendText(), this, QStringLiteral("send a private message"));
        });
        connect(m_composer, &PrivateMessageComposerBar::sendImageRequested, this,
                [this] { detach(handleSendImage(), this, QStringLiteral("send a picture")); });
        m_bottom->addWidget(m_composer);
    }
    if (loaded && !composer && !m_banner) {
        m_banner = new PrivateMessageComposerUnavailableBanner(bannerText, this);
        m_bottom->addWidget(m_banner);
    }
    if (m_composer) {
        const PrivateMessageSendOperation operation = m_model.sendOperation();
        // At most one of the two is true; any other operation clears both.
        m_composer->setSending(operation == PrivateMessageSendOperation::text,
                               operation == PrivateMessageSendOperation::image);
    }
}

// Builds the widget for one entry at the column's request, with the column's widget as parent. The
// bubble's requests are passed on as this widget's own signals, except copying, which is handled
// here.
QWidget* PrivateMessageDetailWidget::makeEntry(qsizetype index, QWidget* parent)
{
    const Entry& entry = m_entries.at(index);
    if (const auto* divider = std::get_if<DateDividerEntry>(&entry)) {
        auto* widget = new PrivateMessageConversationDateDivider(divider->day, parent);
        widget->setObjectName(dividerKey(*divider));
        return widget;
    }
    const SinglePrivateMessage& message = std::get<MessageEntry>(entry).message;
    // Only the other side's avatar leads to a user home: not the reader's own, and none in a
    // system conversation.
    const bool tappable = !m_isSystem && !PrivateMessageBubble::isMine(message, m_loginPuid);
    auto* bubble =
        new PrivateMessageBubble(m_loader, m_settings, message, m_loginPuid, tappable, parent);
    connect(bubble, &PrivateMessageBubble::avatarTapped, this,
            &PrivateMessageDetailWidget::userHomeRequested);
    connect(bubble, &PrivateMessageBubble::copyRequested, this,
            &PrivateMessageDetailWidget::copyMessage);
    connect(bubble, &PrivateMessageBubble::linkTapped, this,
            &PrivateMessageDetailWidget::linkTapped);
    connect(bubble, &PrivateMessageBubble::openPhotoGalleryRequested, this,
            &PrivateMessageDetailWidget::openPhotoGalleryRequested);
    return bubble;
}

void PrivateMessageDetailWidget::copyMessage(const SinglePrivateMessage& message)
{
    const QString text = privateMessageDetailUtils::buildPrivateMessageCopyableText(message);
    // A message without copyable text leaves the clipboard as it was.
    if (text.isEmpty()) {
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    // Without a host the text is copied all the same, only without a notice.
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->hideCurrentSnackBar();
        host->showSnackBar(QStringLiteral("已复制消息"), FloatingSnackBarOptions{},
                           kCopiedSnackBarMs);
    }
}

// Many range changes in one turn of the event loop end in a single check, which runs once the
// current layout work has returned.
void PrivateMessageDetailWidget::scheduleLayoutCheck()
{
    if (m_layoutCheckScheduled) {
        return;
    }
    m_layoutCheckScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that a range change caused by the check can queue another one.
        m_layoutCheckScheduled = false;
        maybeLoadOlder();
    });
}

void PrivateMessageDetailWidget::maybeLoadOlder()
{
    // Before the first jump to the newest message the list sits at its top by default.
    if (!m_initialScrollDone || m_model.isLoading() || m_model.hasReachedEnd() ||
        !m_model.detail() || m_model.detail()->pmDetailList.isEmpty()) {
        return;
    }
    // A value of 80 still loads and 81 does not. A list shorter than the view stands at 0, so it
    // asks for pages until it can scroll or the end is reached.
    if (m_scroll->verticalScrollBar()->value() > kLoadOlderDistance) {
        return;
    }
    // Older messages make the range grow; while following, followLatest() would answer that by
    // jumping to the newest message.
    stopFollowingLatest();
    detach(loadMorePreservingScroll(), this, QStringLiteral("load older private messages"));
}

// A failure is only logged, and a later scroll or layout check may try again. Nothing of the
// widget is used after the await, so no QPointer is needed here as it is in the send handlers.
QCoro::Task<> PrivateMessageDetailWidget::loadMorePreservingScroll()
{
    // The column keeps the messages in view in place when the older ones arrive above them,
    // before anything is painted.
    try {
        co_await m_model.loadMore();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Failed to load older private messages:" << error.what();
    }
}

void PrivateMessageDetailWidget::scheduleInitialScrollToLatest()
{
    if (m_initialScrollDone || m_initialScrollScheduled) {
        return;
    }
    m_initialScrollScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_initialScrollScheduled = false;
        QScrollBar* bar = m_scroll->verticalScrollBar();
        // The cards near the end are made and measured, then the end is where they end.
        for (int pass = 0; pass < 2; ++pass) {
            fitContent();
            bar->setValue(bar->maximum());
            m_column->sync();
        }
        fitContent();
        bar->setValue(bar->maximum());
        // Set only after the last setValue(): the bar's signals during the passes reach
        // maybeLoadOlder(), which must not load yet.
        m_initialScrollDone = true;
        // Checks before this were turned away by the flag, and a short first page may cause no
        // further scroll or range change.
        scheduleLayoutCheck();
    });
}

void PrivateMessageDetailWidget::scheduleScrollToLatest()
{
    // The newest message may still grow (a picture gets its height when it has loaded): the
    // list follows its end until the reader scrolls.
    m_followLatest = true;
    QTimer::singleShot(0, this, [this] {
        // The reader may have scrolled since the timer was started.
        if (!m_followLatest) {
            return;
        }
        // The content needs its new height first, or maximum() would still be the end without the
        // sent message.
        fitContent();
        QScrollBar* bar = m_scroll->verticalScrollBar();
        m_latestAnimation->stop();
        m_latestAnimation->setStartValue(bar->value());
        m_latestAnimation->setEndValue(bar->maximum());
        m_latestAnimation->start();
    });
}

// Runs on each range change. If the maximum goes from 900 to 1100 during the animation, the run
// gets 1100 as its new end; when no animation runs, the bar jumps there directly.
void PrivateMessageDetailWidget::followLatest()
{
    if (!m_followLatest) {
        return;
    }
    const int end = m_scroll->verticalScrollBar()->maximum();
    if (m_latestAnimation->state() == QAbstractAnimation::Running) {
        m_latestAnimation->setEndValue(end);
    } else {
        m_scroll->verticalScrollBar()->setValue(end);
    }
}

// Both steps are needed: without the flag cleared, the next range change would pull the list down
// again, and without the stop a running animation would go on to the end.
void PrivateMessageDetailWidget::stopFollowingLatest()
{
    m_followLatest = false;
    m_latestAnimation->stop();
}

QCoro::Task<> PrivateMessageDetailWidget::handleSendText()
{
    if (!m_composer) {
        co_return;
    }
    // The widget may be deleted while the send is under way. The pointer lives in the coroutine
    // and turns null then, so it is tested before any member is used.
    const QPointer<PrivateMessageDetailWidget> guard(this);
    auto sending = m_model.submitText(m_composer->draft());
    const PrivateMessageSendOutcome outcome = co_await std::move(sending);
    if (!guard) {
        co_return;
    }
    if (outcome.sent) {
        // Checked again because a sync during the send may have removed the composer. The draft is
        // cleared only on success, so a failed text stays for another try.
        if (m_composer) {
            m_composer->clearDraft();
        }
        scheduleScrollToLatest();
        if (m_composer) {
            m_composer->focusField();
        }
    } else if (outcome.failureText) {
        showFloatingSnackBar(this, text::singleLine(*outcome.failureText), kSnackBarMaxWidth);
    }
}

// Works like handleSendText(), but needs no composer: the model is given no draft, and there is
// none to clear afterwards.
QCoro::Task<> PrivateMessageDetailWidget::handleSendImage()
{
    const QPointer<PrivateMessageDetailWidget> guard(this);
    auto sending = m_model.submitImage();
    const PrivateMessageSendOutcome outcome = co_await std::move(sending);
    if (!guard) {
        co_return;
    }
    if (outcome.sent) {
        scheduleScrollToLatest();
    } else if (outcome.failureText) {
        showFloatingSnackBar(this, text::singleLine(*outcome.failureText), kSnackBarMaxWidth);
    }
}
