#pragma once

#include "utils/content_revisions.h"
#include "viewModels/message/private_message_conversation.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class AppSettingsViewModel;
class ImageLoader;
class LazyCardColumn;
class PrivateMessageComposerBar;
class PrivateMessageComposerUnavailableBanner;
class PrivateMessageConversationHeader;
class PrivateMessageDetailViewModel;
class PrivateMessageEmptyConversationState;
class PrivateMessageHistoryStatusCard;
class PullToRefresh;
class QPropertyAnimation;
class QScrollArea;
class QVBoxLayout;
class ScrollContentSizer;
class StatePanel;
struct SinglePrivateMessage;

// The body of a conversation page, drawn from its view model on every change: the header over
// a scrolling part (the history card and the messages with a divider per day, or the empty
// state; a spinner while the first page loads) and under it the composer or the banner that
// says why nothing can be sent (neither before the first page came).
//
// It first shows the newest message; scrolling within 80 of the top, or a layout that leaves
// the top that near while nothing scrolls, loads the next older page, and the messages in view
// stay where they are when it arrives (the position is corrected before the next paint).
// Pulling down reloads the newest page. A sent message brings the list to the newest one, and
// the list keeps to its end while that grows (a picture that loads) until the reader scrolls.
class PrivateMessageDetailWidget final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLoadOlderDistance = 80;
    static constexpr int kSnackBarMaxWidth = 360;

    // textScale is the desktop's text scaling (1 on a default desktop).
    PrivateMessageDetailWidget(PrivateMessageDetailViewModel& model, ImageLoader* loader,
                               AppSettingsViewModel* settings, std::optional<QString> title,
                               std::optional<QString> avatar, double textScale = 1.0,
                               QWidget* parent = nullptr);
    ~PrivateMessageDetailWidget() override;

    PrivateMessageConversationHeader* header() const { return m_header; }
    QScrollArea* scrollArea() const { return m_scroll; }
    LazyCardColumn* entryColumn() const { return m_column; }
    PrivateMessageHistoryStatusCard* statusCard() const { return m_status; }
    PrivateMessageComposerBar* composer() const { return m_composer; }
    PrivateMessageComposerUnavailableBanner* unavailableBanner() const { return m_banner; }
    const QList<privateMessageConversation::Entry>& entries() const { return m_entries; }

    QCoro::Task<> handleSendText();
    QCoro::Task<> handleSendImage();

Q_SIGNALS:
    void backRequested();
    void userHomeRequested(qint64 puid);
    void linkTapped(const QString& href);
    void openPhotoGalleryRequested(const QStringList& imageUrls, int index);

private:
    // The column keeps a card by this key: a day's divider, a message (anew when its content
    // changed).
    QString entryKey(const privateMessageConversation::Entry& entry);
    void sync();
    void syncBottom();
    QWidget* makeEntry(qsizetype index, QWidget* parent);
    void copyMessage(const SinglePrivateMessage& message);
    void maybeLoadOlder();
    void scheduleLayoutCheck();
    QCoro::Task<> loadMorePreservingScroll();
    void scheduleInitialScrollToLatest();
    void scheduleScrollToLatest();
    // While following, the list stays at its end as that moves.
    void followLatest();
    void stopFollowingLatest();
    void fitContent();

    PrivateMessageDetailViewModel& m_model;
    ImageLoader* m_loader;
    AppSettingsViewModel* m_settings;
    std::optional<QString> m_title;
    std::optional<QString> m_avatar;
    double m_textScale;

    PrivateMessageConversationHeader* m_header;
    QScrollArea* m_scroll;
    QWidget* m_content;
    ScrollContentSizer* m_sizer;
    StatePanel* m_loading;
    PrivateMessageHistoryStatusCard* m_status;
    PrivateMessageEmptyConversationState* m_empty;
    LazyCardColumn* m_column;
    PullToRefresh* m_pull;
    QVBoxLayout* m_bottom;
    PrivateMessageComposerBar* m_composer = nullptr;
    PrivateMessageComposerUnavailableBanner* m_banner = nullptr;

    QList<privateMessageConversation::Entry> m_entries;
    ContentRevisions<qint64, SinglePrivateMessage> m_revisions;
    std::optional<qint64> m_loginPuid;
    bool m_isSystem = false;
    bool m_initialScrollDone = false;
    bool m_initialScrollScheduled = false;
    bool m_layoutCheckScheduled = false;
    bool m_followLatest = false;
    QPropertyAnimation* m_latestAnimation;
};
