#pragma once

#include "models/private_message/private_message_detail.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

// What the conversation page shows of its view model, worked out once per change.
namespace privateMessageConversation {

// One line of the message list: a day's divider or a message.
struct DateDividerEntry {
    QDate day;
    bool operator==(const DateDividerEntry&) const = default;
};
struct MessageEntry {
    SinglePrivateMessage message;
    bool operator==(const MessageEntry&) const = default;
};
using Entry = std::variant<DateDividerEntry, MessageEntry>;

// The messages oldest first: by sending time, then by pmid.
QList<SinglePrivateMessage> orderedMessages(const QList<SinglePrivateMessage>& messages);

// The ordered messages with a divider before the first message of each local calendar day.
QList<Entry> buildEntries(const QList<SinglePrivateMessage>& ordered);

// Whose name and picture the header shows: the newest message of someone other than the user
// (when the user is known), else the newest message; none without messages.
std::optional<SinglePrivateMessage> resolveCounterpart(const QList<SinglePrivateMessage>& ordered,
                                                       std::optional<qint64> loginPuid);

struct HeaderValues {
    QString title;
    // The avatar address as text; empty for none.
    QString avatar;
    qint64 messageCount = 0;
    // The first page is on its way: no count to tell yet.
    bool loading = false;
    std::optional<qint64> interval;
    bool isSystem = false;
    bool unread = false;
    bool isBanned = false;

    bool operator==(const HeaderValues&) const = default;
};

// The header: the counterpart's name (not the user's own while only the user has written and
// the page was opened with a name), else the page's title, else "系统消息" in a system
// conversation or "私信详情"; its picture, else the page's; the conversation's total, or the
// messages loaded before any page came.
HeaderValues headerValues(const std::optional<PrivateMessageDetail>& detail,
                          const QList<SinglePrivateMessage>& ordered,
                          const std::optional<QString>& pageTitle,
                          const std::optional<QString>& pageAvatar);

// 92 without flags, 122 with one, 160 with two or three, plus 24 per unit of text scale
// above 1.
int headerHeight(int flagCount, double textScale);

} // namespace privateMessageConversation
