/*
 * Derives the conversation page's rows and header from plain values, without keeping state.
 * orderedMessages() comes first: buildEntries() and resolveCounterpart() rely on oldest-first
 * order, the one to place dividers and the other to find the newest message. headerValues() then
 * combines the counterpart, the conversation's details and the values the page was opened with.
 */
#include "viewModels/message/private_message_conversation.h"

#include "utils/text_rules.h"

#include <algorithm>

namespace privateMessageConversation {

QList<SinglePrivateMessage> orderedMessages(const QList<SinglePrivateMessage>& messages)
{
    // Sorts a copy, so the caller's list keeps its order. Times 20, 10, 10 with pmids 6, 5, 4 come
    // out as pmids 4, 5, 6.
    QList<SinglePrivateMessage> ordered = messages;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const SinglePrivateMessage& a, const SinglePrivateMessage& b) {
                         if (a.createTime != b.createTime) {
                             return a.createTime < b.createTime;
                         }
                         return a.pmid < b.pmid;
                     });
    return ordered;
}

QList<Entry> buildEntries(const QList<SinglePrivateMessage>& ordered)
{
    QList<Entry> entries;
    // Room for the worst case of one divider per message. Messages sent on the 3rd, 3rd and 4th of
    // a month give divider, message, message, divider, message: 5 entries of the 6 reserved.
    entries.reserve(ordered.size() * 2);
    std::optional<QDate> previous;
    for (const SinglePrivateMessage& message : ordered) {
        const QDate day = message.sentAt().date();
        if (!previous || *previous != day) {
            entries.append(DateDividerEntry{day});
            previous = day;
        }
        entries.append(MessageEntry{message});
    }
    return entries;
}

std::optional<SinglePrivateMessage> resolveCounterpart(const QList<SinglePrivateMessage>& ordered,
                                                       std::optional<qint64> loginPuid)
{
    if (ordered.isEmpty()) {
        return std::nullopt;
    }
    if (loginPuid) {
        // Walks back from the newest. With senders 7, 9, 7 and user 7 it returns the message of 9;
        // if all are the user's own, the fallback below returns the newest of them.
        for (auto it = ordered.crbegin(); it != ordered.crend(); ++it) {
            if (it->puid != *loginPuid) {
                return *it;
            }
        }
    }
    return ordered.last();
}

HeaderValues headerValues(const std::optional<PrivateMessageDetail>& detail,
                          const QList<SinglePrivateMessage>& ordered,
                          const std::optional<QString>& pageTitle,
                          const std::optional<QString>& pageAvatar)
{
    const std::optional<qint64> loginPuid =
        detail ? std::optional<qint64>(detail->loginPuid) : std::nullopt;
    auto counterpart = resolveCounterpart(ordered, loginPuid);
    // Only the user's own messages so far (a conversation the user has just started): the
    // newest is the user's own, whose name would stand as the other side's. The name the page
    // was opened with is the other side's.
    if (counterpart && loginPuid && counterpart->puid == *loginPuid && pageTitle) {
        // Without a counterpart the picture also comes from the page, and stays empty if the page
        // gave none.
        counterpart.reset();
    }
    HeaderValues values;
    values.isSystem = detail && detail->isSystem != 0;
    values.unread = detail && detail->unread != 0;
    values.isBanned = detail && detail->isban != 0;
    if (counterpart) {
        values.title = counterpart->nickName;
    } else if (pageTitle) {
        values.title = *pageTitle;
    } else {
        values.title = values.isSystem ? QStringLiteral("系统消息") : QStringLiteral("私信详情");
    }
    if (counterpart) {
        values.avatar = counterpart->headerPic;
    } else if (pageAvatar) {
        values.avatar = *pageAvatar;
    }
    values.messageCount = detail ? detail->page.total : ordered.size();
    if (detail) {
        values.interval = detail->interval;
    }
    return values;
}

int headerHeight(int flagCount, double textScale)
{
    const int base = flagCount <= 0 ? 92 : flagCount == 1 ? 122 : 160;
    // The addition is cut to a whole number: one flag at text scale 1.5 gives 122 + 12 = 134, and
    // scales of 1 or less add nothing.
    return base + (textScale > 1 ? int(24 * (textScale - 1)) : 0);
}

} // namespace privateMessageConversation
