#pragma once

#include "network/forum_endpoints.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QNetworkCookie>
#include <QRect>
#include <QString>
#include <QUrl>

#include <optional>

// One line of the pipe between the program and its web login helper, the process that shows
// the forum's login page. Each message is one compact JSON object on a line of its own, with
// the protocol version "v" and its "type". The program sends commands on the helper's input;
// the helper answers with the web view's events on its output. Both sides read the other as
// untrusted: every field is bounded and checked, and anything else is refused.
struct WebLoginPipeMessage {
    static constexpr int kVersion = 1;
    // The longest line either side reads, newline excluded.
    static constexpr qsizetype kMaxLineBytes = 48 * 1024;
    // The longest address, in its encoded form.
    static constexpr qsizetype kMaxUrlBytes = 8 * 1024;
    // A cookie's name and value together, as browsers bound them.
    static constexpr qsizetype kMaxCookieBytes = 4096;
    static constexpr qsizetype kMaxCookieScopeBytes = 1024;
    static constexpr qsizetype kMaxUserAgentChars = 512;
    static constexpr int kMaxWindowCoordinate = 100000;

    enum class Type {
        // Program to helper.
        start,
        load,
        reload,
        stop,
        clearCache,
        setCookie,
        deleteAllCookies,
        // Helper to program.
        ready,
        loadStarted,
        loadStopped,
        loadProgress,
        historyChanged,
        resourceLoaded,
        windowCloseRequested,
        newWindowRequested,
        loadError,
        httpError,
        navigationRequested,
        cookieAdded,
        cookieRemoved,
    };

    // Who wrote a message: each side accepts only the other side's types.
    enum class Sender { program, helper };

    // What the helper needs to show the login page: sent once, first.
    struct StartOptions {
        ForumEndpoints endpoints;
        QString userAgent;
        // Where the helper's window goes, in screen coordinates; empty lets the system choose.
        QRect geometry;
        // The native window the helper's window stays above; 0 for none.
        quint64 transientFor = 0;
    };

    Type type = Type::ready;
    QUrl url;
    // A load's progress in percent, 0 to 100.
    int progress = 0;
    // An HTTP error's status code, when the web view gives one.
    std::optional<int> statusCode;
    bool mainFrame = false;
    QNetworkCookie cookie;
    StartOptions start;

    static Sender senderOf(Type type);
    // The cookie fits a message: a name, and within the bounds above. Browsers keep no bigger
    // cookie; one that does not fit is not sent.
    static bool canCarry(const QNetworkCookie& cookie);

    // The message as one line, newline included. An address longer than kMaxUrlBytes is
    // written as none.
    QByteArray encode() const;
    // Reads one line (without its newline) written by `from`; none, with the reason in `error`,
    // when it is not a well-formed message of this version from that side.
    static std::optional<WebLoginPipeMessage> parse(QByteArrayView line, Sender from,
                                                    QString* error = nullptr);
};
