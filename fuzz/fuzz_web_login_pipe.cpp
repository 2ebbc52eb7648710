// The web login pipe's reader over any bytes, as either side reads them, in pieces of any
// size: every message it gives is within the protocol's bounds and from the side it reads, a
// message written again reads back as the same kind, and the program keeps only forum cookies
// of what the helper reports, and no more of them than its bound.
#include "fuzz_support.h"

#include "auth/browser_cookie_mirror.h"
#include "auth/forum_cookie_rules.h"
#include "auth/web_login_cookie_mapping.h"
#include "auth/web_login_pipe_message.h"
#include "auth/web_login_pipe_reader.h"

namespace {

constexpr const char* kTarget = "fuzz_web_login_pipe";

using Message = WebLoginPipeMessage;

void check(const Message& message, Message::Sender from)
{
    if (Message::senderOf(message.type) != from) {
        fuzz::fail(kTarget, QStringLiteral("a message of the other side was read"));
    }
    if (message.progress < 0 || message.progress > 100) {
        fuzz::fail(kTarget, QStringLiteral("a progress out of range"));
    }
    if (message.statusCode && (*message.statusCode < 0 || *message.statusCode > 999)) {
        fuzz::fail(kTarget, QStringLiteral("a status out of range"));
    }
    if (message.type == Message::Type::cookieAdded || message.type == Message::Type::setCookie ||
        message.type == Message::Type::cookieRemoved) {
        if (!Message::canCarry(message.cookie)) {
            fuzz::fail(kTarget, QStringLiteral("a cookie out of bounds was read"));
        }
    }
    if (message.start.userAgent.size() > Message::kMaxUserAgentChars) {
        fuzz::fail(kTarget, QStringLiteral("a user agent out of bounds was read"));
    }
    const QByteArray again = message.encode();
    if (again.size() - 1 > Message::kMaxLineBytes) {
        return;
    }
    QString error;
    const std::optional<Message> reread = Message::parse(again.chopped(1), from, &error);
    if (!reread || reread->type != message.type) {
        fuzz::fail(kTarget, QStringLiteral("a message does not read back: ") + error);
    }
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    fuzz::TimeBound bound(kTarget, int(fuzz::kReaderBoundMs * fuzz::boundScale(size)));
    const QByteArray input = fuzz::bytes(data, size);
    static const ForumEndpoints endpoints =
        ForumEndpoints::forDomain(QStringLiteral("http"), QStringLiteral("vizu.test"),
                                  QUrl(QStringLiteral("http://app.test")));

    // The first byte sets the size of the pieces the bytes arrive in.
    const qsizetype piece = size > 0 ? 1 + (data[0] % 97) * 61 : 1;
    for (const Message::Sender from : {Message::Sender::helper, Message::Sender::program}) {
        WebLoginPipeReader reader(from);
        BrowserCookieMirror mirror(endpoints);
        for (qsizetype at = 0; at < input.size() && !reader.hasFailed(); at += piece) {
            reader.append(
                QByteArrayView(input.constData() + at, std::min(piece, input.size() - at)));
            if (reader.bufferedBytes() > Message::kMaxLineBytes + piece) {
                fuzz::fail(kTarget, QStringLiteral("the reader holds more than a line"));
            }
            while (const std::optional<Message> message = reader.next()) {
                check(*message, from);
                if (message->type == Message::Type::cookieAdded) {
                    mirror.addCookie(message->cookie);
                }
            }
        }
        if (mirror.cookies().size() > BrowserCookieMirror::kMaxCookies) {
            fuzz::fail(kTarget, QStringLiteral("the mirror holds too many cookies"));
        }
        for (const QNetworkCookie& cookie : mirror.cookies()) {
            if (!forum_cookie_rules::isForumCookie(authCookieEntryFromWebCookie(cookie),
                                                   endpoints)) {
                fuzz::fail(kTarget,
                           QStringLiteral("a foreign cookie was kept: ") + cookie.domain());
            }
        }
    }
    return 0;
}
