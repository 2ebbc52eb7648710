#pragma once

#include "fake_http_response.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

class FakeForumServer;

// What the fake forum keeps of the threads, edits, replies and pictures the composer sends.
struct FakeComposerState {
    struct Thread {
        QString tid;
        QString title;
        // The forum web-editor HTML the thread was sent with.
        QString content;
        // The format record, as the object it was sent as a JSON text of.
        nlohmann::ordered_json format;
        qint64 topicId = 788;
        QString tagIdList;
        qint64 zoneId = 0;
        QString visibleRange;
        std::optional<qint64> voteId;
        // How many times it was edited.
        int edits = 0;
        // When it was created; an edit keeps it.
        qint64 createdAtMs = 0;
    };
    struct Reply {
        QString pid;
        QString tid;
        QString quoteId;
        QString content;
        QString videoUrl;
        qint64 createdAtMs = 0;
    };
    struct Picture {
        QByteArray bytes;
        QByteArray contentType;
        // The part's name as it stood in its header, escapes included.
        QByteArray partName;
    };

    // Route names for failNext().
    static inline const QString createThread = QStringLiteral("createThread");
    static inline const QString editThread = QStringLiteral("editThread");
    static inline const QString createReply = QStringLiteral("createReply");
    static inline const QString uploadLimit = QStringLiteral("checkUploadLimit");
    static inline const QString upload = QStringLiteral("multiUpload");
    static inline const QString editPage = QStringLiteral("editPage");

    // The next request to the route that passes its checks gets this answer instead of the
    // forum's, and changes nothing.
    void failNext(const QString& route, const FakeHttpResponse& answer)
    {
        failures.insert(route, answer);
    }
    std::optional<FakeHttpResponse> takeFailure(const QString& route)
    {
        if (!failures.contains(route)) {
            return std::nullopt;
        }
        return failures.take(route);
    }

    // By tid, in the order they were created.
    QMap<QString, Thread> threads;
    QList<QString> threadOrder;
    QList<Reply> replies;
    // By path on the picture host ("/u/<md5>.<ext>").
    QMap<QString, Picture> pictures;
    // The answer of the upload-limit check, under "data".
    nlohmann::ordered_json uploadLimitData = {
        {"video_time_max", 15}, {"upload_privilege", true}, {"upload_video_max", 100}};
    // Answer toastMsg as a number instead of text.
    bool numericToastMsg = false;
    // The edit page gives the format record as a JSON text (as the forum stores it) or as an
    // object.
    bool editPageFormatAsText = true;
    // The "voteInfo" of a thread's poll for its edit page, which carries it in the format's
    // "appJsonV3"; none leaves the format as it was sent.
    std::function<std::optional<nlohmann::ordered_json>(qint64 voteId)> voteInfo;

    std::optional<FakeHttpResponse> screen(const Thread& thread) const
    {
        return screenThread ? screenThread(thread) : std::nullopt;
    }

    // Keeps a new thread under the next tid, created now, and answers the tid.
    QString addThread(Thread thread);

    // Asked about every new thread and edit that passes the checks: an answer given here is sent
    // instead of the forum's, and the thread is not kept.
    std::function<std::optional<FakeHttpResponse>(const Thread&)> screenThread;

    // Told of every thread kept (created or edited) and every reply kept, so that other routes
    // can show them.
    std::function<void(const Thread&)> threadStored;
    std::function<void(const Reply&)> replyStored;

    // The edit page of a kept thread, with its post data in the __NEXT_DATA__ script.
    QString editPageHtml(const QString& tid) const;
    qint64 nextTid = 93000001;
    qint64 nextPid = 9300000101;
    QMap<QString, FakeHttpResponse> failures;
};

// Serves what the composer sends to the forum web site: creating and editing threads (and the
// edit page of every thread it keeps), writing replies, uploading pictures (served afterwards from
// "pic." + domain without cookies) and the gateway's video upload limit. Every write checks the
// session cookie, an "x-csrf-token" equal to the "csrfToken" cookie, the origin, the referer and
// the order of the headers and body keys; anything else gets HTTP 400.
std::shared_ptr<FakeComposerState> registerFakeComposerRoutes(FakeForumServer& server,
                                                              const QString& domain);
