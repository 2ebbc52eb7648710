#pragma once

#include "models/private_message/private_message_peek.h"
#include "models/private_message/single_private_message.h"

#include <QString>

// Plain texts derived from what other users wrote into a conversation.
namespace privateMessageDetailUtils {

// The text of a message body: <br>, </p>, </div> and </li> become line breaks, the rest of the
// markup goes (entities decoded), no-break spaces become spaces, runs of three or more line
// breaks become two, and both ends are trimmed. Blank HTML gives "".
QString privateMessageHtmlToPlainText(const QString& html);

// What the copy button of a message puts on the clipboard: the body's plain text, then the
// card's title, intro, link text and link address (each trimmed, empty ones left out), joined
// by blank lines.
QString buildPrivateMessageCopyableText(const SinglePrivateMessage& message);

// The preview of a conversation's last message: a media address after a marker cut off at its
// first slash, <br> as a line break, other tags removed, the entities &nbsp; &lt; &gt; &amp;
// &quot; &#39; decoded once each in that order, trimmed. Empty: "系统消息" for a system
// conversation, else "暂无消息内容".
QString sanitizedPreview(const PrivateMessagePeek& conversation);
QString sanitizedPreviewText(const QString& content);

} // namespace privateMessageDetailUtils
