/*
 * Plays the forum's side of the composer: it creates and edits threads, takes replies and picture
 * uploads, and serves the edit page and the uploaded pictures. The write handlers compare a
 * request strictly with the expected headers, token, referer and body, and name the first mismatch
 * in a bad-request answer. Only then do they ask the shared state for a scripted failure, and
 * store what was sent last of all. The handlers share one state object, which the caller also
 * receives to script answers and inspect results.
 */
#include "fake_composer_routes.h"

#include "fake_forum_server.h"
#include "fake_route_checks.h"
#include "fake_session_routes.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

using namespace fake_route_checks;
using OrderedJson = nlohmann::ordered_json;

namespace {

const QByteArray kJsonAccept = "application/json, text/plain, */*";
const QByteArray kJsonUtf8Type = "application/json;charset=UTF-8";

// Header names the network layer adds to every request by itself.
const QSet<QByteArray> kTransportHeaders{"host",
                                         "content-length",
                                         "connection",
                                         "accept-encoding",
                                         "accept-language",
                                         "proxy-connection"};

// Names come back in lower case, in the order sent and with repeats kept, so comparing the list
// with an expected one catches a missing, extra, repeated or reordered header.
QList<QByteArray> ownHeaderNames(const FakeHttpRequest& request)
{
    QList<QByteArray> names;
    for (const FakeHttpHeader& header : request.headers) {
        const QByteArray name = header.first.toLower();
        if (!kTransportHeaders.contains(name)) {
            names.append(name);
        }
    }
    return names;
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// The checks every write shares: a signed-in session, the token equal to its cookie, the
// site's origin, the expected referer and the headers in their order. Empty when they pass.
QString writeProblem(const FakeHttpRequest& request, const QString& web,
                     const QList<QByteArray>& headerOrder, const QString& referer)
{
    // Header order is part of the check, so the same names in another order fail too.
    if (ownHeaderNames(request) != headerOrder) {
        return QStringLiteral("headers");
    }
    if (!FakeSessionRoutes::isSignedIn(request)) {
        return QStringLiteral("cookie");
    }
    const QByteArray token = request.header("x-csrf-token");
    // The empty token is refused first, because a missing header and a missing cookie would
    // otherwise compare equal.
    if (token.isEmpty() || token != request.cookie("csrfToken")) {
        return QStringLiteral("x-csrf-token");
    }
    if (request.header("origin") != QByteArray("http://" + web.toUtf8())) {
        return QStringLiteral("origin");
    }
    // The caller passes only the path and query; the whole referer must match exactly, so a
    // trailing slash or an extra parameter fails.
    if (request.header("referer") != QByteArray("http://" + web.toUtf8() + referer.toUtf8())) {
        return QStringLiteral("referer");
    }
    return {};
}

// The order expected of the JSON writes. The picture upload has its own list, in which the content
// type comes last.
const QList<QByteArray> kWriteHeaders{"accept",  "content-type", "cookie",      "origin",
                                      "referer", "user-agent",   "x-csrf-token"};

bool hasJsonHeaders(const FakeHttpRequest& request)
{
    return request.header("accept") == kJsonAccept &&
           request.header("content-type") == kJsonUtf8Type;
}

// The thread body's problem, or empty; fills the thread's fields.
QString readThreadBody(const QByteArray& body, FakeComposerState::Thread& thread)
{
    const auto json = orderedJsonObject(body);
    if (!json) {
        return QStringLiteral("body");
    }
    // The comparison below covers order as well as names, so this list mirrors the body as it is
    // sent, with voteId last and only for a thread that has a poll.
    QStringList keys{QStringLiteral("title"),     QStringLiteral("content"),
                     QStringLiteral("format"),    QStringLiteral("topicId"),
                     QStringLiteral("tagIdList"), QStringLiteral("shumeiId"),
                     QStringLiteral("zoneId"),    QStringLiteral("visibleRange")};
    if (json->contains("voteId")) {
        keys.append(QStringLiteral("voteId"));
    }
    // This must come before the values are read: indexing a const JSON object by a key it lacks is
    // undefined behaviour.
    if (jsonKeys(*json) != keys) {
        return QStringLiteral("body keys");
    }
    const auto title = jsonText(*json, "title");
    const auto content = jsonText(*json, "content");
    const auto format = jsonText(*json, "format");
    const auto tags = jsonText(*json, "tagIdList");
    const auto range = jsonText(*json, "visibleRange");
    if (!title || !content || !format || !tags || !range ||
        jsonText(*json, "shumeiId") != QString() || !(*json)["topicId"].is_number_integer() ||
        !(*json)["zoneId"].is_number_integer() ||
        (json->contains("voteId") && !(*json)["voteId"].is_number_integer())) {
        return QStringLiteral("body values");
    }
    if ((*tags != QString() && *tags != QStringLiteral("50771,")) ||
        (*range != QStringLiteral("ALL_SEE") && *range != QStringLiteral("SELF_SEE"))) {
        return QStringLiteral("options");
    }
    // The format travels as JSON text inside a JSON string, so it is parsed a second time here.
    const auto formatJson = orderedJsonObject(format->toUtf8());
    // The key comparison stands before the member reads for the same reason as above: the short
    // circuit stops the reads when a key is missing.
    if (!formatJson ||
        jsonKeys(*formatJson) != QStringList{QStringLiteral("htmlV3"), QStringLiteral("jsonV3"),
                                             QStringLiteral("imgList"),
                                             QStringLiteral("videoInfo")} ||
        !(*formatJson)["htmlV3"].is_string() || !(*formatJson)["jsonV3"].is_object() ||
        (*formatJson)["imgList"] != OrderedJson::array() ||
        (*formatJson)["videoInfo"] != OrderedJson{{"extra", 1}}) {
        return QStringLiteral("format");
    }
    // The fields are filled only after the last check, so a refused body leaves the thread
    // untouched. The tid, creation time and edit count are not in the body; the routes or
    // addThread set them.
    thread.title = *title;
    thread.content = *content;
    thread.format = *formatJson;
    thread.topicId = (*json)["topicId"].get<qint64>();
    thread.tagIdList = *tags;
    thread.zoneId = (*json)["zoneId"].get<qint64>();
    thread.visibleRange = *range;
    thread.voteId =
        json->contains("voteId") ? std::optional((*json)["voteId"].get<qint64>()) : std::nullopt;
    return {};
}

// The escaped name of a part header: a backslash before a backslash or a double quote.
std::optional<QByteArray> unescapePartName(const QByteArray& escaped)
{
    QByteArray name;
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const char c = escaped.at(i);
        // A bare quote would end the quoted name early in the header, so it makes the name
        // invalid.
        if (c == '"') {
            return std::nullopt;
        }
        if (c == '\\') {
            // A backslash at the very end, or before a character other than a backslash or a
            // quote, is no valid escape.
            if (i + 1 >= escaped.size() ||
                (escaped.at(i + 1) != '\\' && escaped.at(i + 1) != '"')) {
                return std::nullopt;
            }
            // Steps onto the escaped character, so the append below adds it without its backslash:
            // a, backslash, quote, b comes out as a, quote, b.
            ++i;
        }
        name.append(escaped.at(i));
    }
    return name;
}

// An empty result means an unsupported type, which readUpload refuses; the upload route uses the
// extension for the picture's path.
QString pictureExtension(const QByteArray& contentType)
{
    if (contentType == "image/jpeg") {
        return QStringLiteral("jpg");
    }
    for (const char* type : {"image/png", "image/gif", "image/webp", "image/bmp"}) {
        if (contentType == type) {
            // Skips the six characters of the image/ prefix, so image/png gives png. JPEG is
            // handled above because its extension differs from its subtype.
            return QString::fromLatin1(type + 6);
        }
    }
    return {};
}

// One part named after its file, as the forum's upload takes it; the problem or empty.
QString readUpload(const FakeHttpRequest& request, FakeComposerState::Picture& picture)
{
    // The boundary must be a fixed prefix followed by digits; the captured text is then used to
    // find the part's limits in the body.
    static const QRegularExpression typePattern(
        QStringLiteral("^multipart/form-data; boundary=(----PelorandBoundary\\d+)$"));
    const QRegularExpressionMatch type =
        typePattern.match(QString::fromLatin1(request.header("content-type")));
    if (!type.hasMatch()) {
        return QStringLiteral("content-type");
    }
    const QByteArray boundary = type.captured(1).toLatin1();
    const QByteArray& body = request.body;
    const QByteArray opening = "--" + boundary + "\r\n";
    const QByteArray closing = "\r\n--" + boundary + "--\r\n";
    if (!body.startsWith(opening) || !body.endsWith(closing)) {
        return QStringLiteral("boundary");
    }
    // The search starts behind the opening boundary; the first blank line ends the part's head.
    const qsizetype headEnd = body.indexOf("\r\n\r\n", opening.size());
    if (headEnd < 0) {
        return QStringLiteral("part head");
    }
    // Splitting at the line feed leaves a carriage return on the first line, which the pattern
    // below expects. The second line has none, because the head was cut just before its line end.
    const QList<QByteArray> lines = body.mid(opening.size(), headEnd - opening.size()).split('\n');
    static const QRegularExpression dispositionPattern(
        QStringLiteral("^Content-Disposition: form-data; name=\"((?:[^\"\\\\]|\\\\.)*)\"; "
                       "filename=\"((?:[^\"\\\\]|\\\\.)*)\"\r$"));
    if (lines.size() != 2 || !lines.at(1).startsWith("Content-Type: ")) {
        return QStringLiteral("part head");
    }
    const QRegularExpressionMatch disposition =
        dispositionPattern.match(QString::fromUtf8(lines.at(0)));
    // The name and the file name must be equal as sent, escapes included. The unescaping serves
    // only as a check that the escapes are valid.
    if (!disposition.hasMatch() || disposition.captured(1) != disposition.captured(2) ||
        !unescapePartName(disposition.captured(1).toUtf8())) {
        return QStringLiteral("part name");
    }
    // Skips the 14 characters of the header name, colon and space, which the check above has
    // confirmed.
    picture.contentType = lines.at(1).mid(14);
    if (pictureExtension(picture.contentType).isEmpty()) {
        return QStringLiteral("part type");
    }
    // The name is stored in its escaped form, so a test that compares it must escape a quote or
    // backslash too.
    picture.partName = disposition.captured(1).toUtf8();
    // The four bytes skipped are the line end of the last header and the blank line.
    const qsizetype start = headEnd + 4;
    // The length leaves out the closing boundary together with the line end before it: a body of
    // 200 bytes with a closing of 40 and a start at 110 holds a picture of 50.
    picture.bytes = body.mid(start, body.size() - closing.size() - start);
    // Without its line end the opening boundary also matches inside the closing one, so a single
    // part gives exactly two hits; a third means another part or picture data that contains the
    // boundary.
    if (picture.bytes.isEmpty() || body.count(opening.chopped(2)) != 2) {
        return QStringLiteral("parts");
    }
    return {};
}

// An upload may come from the site's root, a reply page or a new thread's page. The patterns are
// anchored at both ends, so the edit page, with its second number, does not match.
bool isUploadReferer(const QByteArray& referer, const QString& web)
{
    const QString site = QStringLiteral("http://") + web;
    const QString text = QString::fromUtf8(referer);
    static const QRegularExpression reply(QStringLiteral("^/reply/788/\\d+\\?quoteId=$"));
    static const QRegularExpression compose(QStringLiteral("^/newpost/\\d+$"));
    if (!text.startsWith(site)) {
        return false;
    }
    const QString path = text.mid(site.size());
    return path == QStringLiteral("/") || reply.match(path).hasMatch() ||
           compose.match(path).hasMatch();
}

FakeHttpResponse codeAnswer(const OrderedJson& data = nullptr)
{
    OrderedJson answer{{"code", 1}, {"msg", "success"}};
    // Without data the answer has no data member at all, rather than one that is null.
    if (!data.is_null()) {
        answer["data"] = data;
    }
    return FakeHttpResponse::json(answer);
}

} // namespace

// Takes its own copy, so the new tid reaches the caller only through the return value.
QString FakeComposerState::addThread(Thread thread)
{
    thread.tid = QString::number(nextTid++);
    thread.createdAtMs = QDateTime::currentMSecsSinceEpoch();
    threads.insert(thread.tid, thread);
    threadOrder.append(thread.tid);
    // The thread is already in the map and the order list here, so the listener can look it up in
    // the state.
    if (threadStored) {
        threadStored(thread);
    }
    return thread.tid;
}

QString FakeComposerState::editPageHtml(const QString& tid) const
{
    // An unknown tid gives a page built from an empty thread; the edit page route answers 404
    // before it gets that far.
    static const Thread kNoThread;
    const auto found = threads.constFind(tid);
    const Thread& thread = found == threads.constEnd() ? kNoThread : *found;
    OrderedJson tags = OrderedJson::array();
    // Skipping empty parts keeps the trailing comma of the stored list from adding a tag without
    // an id.
    for (const QString& tag : thread.tagIdList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        tags.push_back(OrderedJson{{"tagId", tag.toLongLong()}});
    }
    // Works on a copy, so the poll data added below shows on the page but never enters the kept
    // format.
    OrderedJson format = thread.format;
    // Poll data is added only if the thread has a poll, a voteInfo callback is set and the format
    // is an object; the callback may still return nothing, which leaves the format as it was sent.
    if (thread.voteId && voteInfo && format.is_object()) {
        if (const std::optional<OrderedJson> info = voteInfo(*thread.voteId)) {
            format["appJsonV3"] =
                OrderedJson{{"data", {{"title", utf8(thread.title)}, {"voteInfo", *info}}}};
        }
    }
    // Built member by member: a braced list would copy the post's large texts once per level.
    OrderedJson post = OrderedJson::object();
    post["tid"] = thread.tid.toLongLong();
    post["title"] = utf8(thread.title);
    post["content"] = utf8(thread.content);
    // The flag chooses between the format as a JSON text and as a nested object, so a test can
    // feed the edit page's reader both shapes. The local format is spent after this line.
    post["format"] = editPageFormatAsText ? OrderedJson(format.dump()) : std::move(format);
    post["topic"] = OrderedJson{{"topicId", thread.topicId}, {"name", "综合讨论"}};
    post["tagList"] = std::move(tags);
    post["zoneId"] = thread.zoneId;
    post["visibleRange"] = utf8(thread.visibleRange);
    OrderedJson data = OrderedJson::object();
    // Indexing a missing key creates it, and a null turns into an object, so this one line builds
    // the whole nested path.
    data["props"]["pageProps"]["vdata"]["postData"] = std::move(post);
    data["page"] = "/newpost/[topicId]/[tid]";
    // As the forum's pages do, "<" is escaped so that no text can end the script early.
    QString script = QString::fromStdString(data.dump());
    // In JSON a less-than sign can occur only inside a string, where this escape stands for the
    // same character, so a parser still reads the original text.
    script.replace(QLatin1Char('<'), QLatin1String("\\u003c"));
    return QStringLiteral("<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                          "<title>编辑帖子</title></head><body><div id=\"__next\"></div>"
                          "<script id=\"__NEXT_DATA__\" type=\"application/json\">") +
           script + QStringLiteral("</script></body></html>");
}

// Registers the routes on three hosts under the domain, web, API and pictures. The handlers hold
// the returned state by shared pointer, so it lives as long as the routes do, even if the caller
// drops its copy.
std::shared_ptr<FakeComposerState> registerFakeComposerRoutes(FakeForumServer& server,
                                                              const QString& domain)
{
    auto state = std::make_shared<FakeComposerState>();
    const QString web = QStringLiteral("bbs.") + domain;
    const QString api = QStringLiteral("api.") + domain;
    const QString pictures = QStringLiteral("pic.") + domain;

    server.route("POST", web, QStringLiteral("/pcmapi/pc/bbs/v1/createThread"),
                 [state, web](const FakeHttpRequest& request) {
                     FakeComposerState::Thread thread;
                     // The body is read before the headers are checked because the expected
                     // referer contains the topic id from the body.
                     QString problem = readThreadBody(request.body, thread);
                     if (problem.isEmpty()) {
                         problem = writeProblem(request, web, kWriteHeaders,
                                                QStringLiteral("/newpost/%1").arg(thread.topicId));
                     }
                     if (!problem.isEmpty() || !hasJsonHeaders(request) ||
                         !request.rawQuery.isEmpty()) {
                         return badRequest(problem.isEmpty() ? QStringLiteral("request") : problem);
                     }
                     // A scripted failure is asked for only after the request has passed the
                     // checks, so a malformed request is reported as such even while a failure is
                     // waiting.
                     if (auto failure = state->takeFailure(FakeComposerState::createThread)) {
                         return *failure;
                     }
                     // Screening comes before storing, so a refused thread gets no tid and reaches
                     // no listener.
                     if (auto refusal = state->screen(thread)) {
                         return *refusal;
                     }
                     thread.tid = state->addThread(thread);
                     return codeAnswer(OrderedJson{{"tid", utf8(thread.tid)},
                                                   {"shortTitle", utf8(thread.title.left(12))}});
                 });

    server.route(
        "POST", web, QStringLiteral("/pcmapi/pc/bbs/v1/editThread"),
        [state, web](const FakeHttpRequest& request) {
            const QString tid = request.queryValue(QStringLiteral("tid"));
            FakeComposerState::Thread thread;
            QString problem = readThreadBody(request.body, thread);
            // The query must hold the tid and nothing else. This problem replaces one found in the
            // body, so a bad tid is reported first.
            if (orderedKeys(request.rawQuery) != QStringList{QStringLiteral("tid")} ||
                !isDigits(tid)) {
                problem = QStringLiteral("tid");
            }
            if (problem.isEmpty()) {
                problem =
                    writeProblem(request, web, kWriteHeaders,
                                 QStringLiteral("/newpost/%1/%2").arg(thread.topicId).arg(tid));
            }
            if (!problem.isEmpty() || !hasJsonHeaders(request)) {
                return badRequest(problem.isEmpty() ? QStringLiteral("request") : problem);
            }
            if (auto failure = state->takeFailure(FakeComposerState::editThread)) {
                return *failure;
            }
            if (auto refusal = state->screen(thread)) {
                return *refusal;
            }
            // An unknown thread is answered in the forum's JSON form with code 0, not as a bad
            // request, since the request itself was well formed.
            if (!state->threads.contains(tid)) {
                return FakeHttpResponse::json(OrderedJson{{"code", 0}, {"msg", "帖子不存在"}});
            }
            // The new thread replaces the old one whole, so a poll or tag that the edit leaves out
            // is gone. Only the tid and creation time carry over, and the edit count goes up by
            // one.
            thread.tid = tid;
            thread.edits = state->threads.value(tid).edits + 1;
            thread.createdAtMs = state->threads.value(tid).createdAtMs;
            state->threads.insert(tid, thread);
            if (state->threadStored) {
                state->threadStored(thread);
            }
            return codeAnswer();
        });

    server.route(
        "POST", web, QStringLiteral("/pcmapi/pc/bbs/v1/createReply"),
        [state, web](const FakeHttpRequest& request) {
            const auto body = orderedJsonObject(request.body);
            const QStringList keys{QStringLiteral("topicId"),  QStringLiteral("videoCover"),
                                   QStringLiteral("videoUrl"), QStringLiteral("videoSource"),
                                   QStringLiteral("content"),  QStringLiteral("shumeiId"),
                                   QStringLiteral("deviceid"), QStringLiteral("quoteId"),
                                   QStringLiteral("tid")};
            // The nine keys must come in this order, and the URL must have no query.
            if (!body || jsonKeys(*body) != keys || !hasJsonHeaders(request) ||
                !request.rawQuery.isEmpty()) {
                return badRequest(QStringLiteral("body keys"));
            }
            // In this body even the ids are strings. Once the loop has passed, the dereferences
            // below cannot meet an empty optional.
            for (const QString& key : keys) {
                if (!jsonText(*body, key.toUtf8().constData())) {
                    return badRequest(key);
                }
            }
            FakeComposerState::Reply reply;
            reply.tid = *jsonText(*body, "tid");
            reply.quoteId = *jsonText(*body, "quoteId");
            reply.content = *jsonText(*body, "content");
            reply.videoUrl = *jsonText(*body, "videoUrl");
            // The tid only has to be digits: it is not looked up among the kept threads, so a
            // reply to a thread from elsewhere is stored as well. An empty quoteId is a reply that
            // quotes nothing.
            if (jsonText(*body, "topicId") != QStringLiteral("788") || !isDigits(reply.tid) ||
                (!reply.quoteId.isEmpty() && !isDigits(reply.quoteId)) ||
                !jsonText(*body, "shumeiId")->isEmpty() ||
                !jsonText(*body, "deviceid")->isEmpty()) {
                return badRequest(QStringLiteral("body values"));
            }
            // The referer names the thread being answered, so this check has to wait until the tid
            // has been read and found to be digits.
            const QString problem =
                writeProblem(request, web, kWriteHeaders,
                             QStringLiteral("/reply/788/%1?quoteId=").arg(reply.tid));
            if (!problem.isEmpty()) {
                return badRequest(problem);
            }
            if (auto failure = state->takeFailure(FakeComposerState::createReply)) {
                return *failure;
            }
            // The counter moves on only for an accepted reply, so refused or failed requests leave
            // no gap in the pids.
            const qint64 pid = state->nextPid++;
            reply.pid = QString::number(pid);
            reply.createdAtMs = QDateTime::currentMSecsSinceEpoch();
            state->replies.append(reply);
            if (state->replyStored) {
                state->replyStored(reply);
            }
            // The pid goes out as a number although the state keeps it as text. The toast message
            // can be switched to a number, so that a test can send a type the reader may not
            // expect.
            return codeAnswer(OrderedJson{
                {"pid", pid},
                {"toastMsg", state->numericToastMsg ? OrderedJson(1) : OrderedJson("回复成功")}});
        });

    server.routeRegex(
        "GET", api,
        apiPathPattern(QStringLiteral("1"), QStringLiteral("video/v1/checkUploadLimit")),
        [state](const FakeHttpRequest& request) {
            // A plain read, so neither origin nor token is expected; an added header would fail
            // the comparison.
            if (ownHeaderNames(request) != QList<QByteArray>{"accept", "cookie", "user-agent"} ||
                request.header("accept") != kJsonAccept || !request.rawQuery.isEmpty()) {
                return badRequest(QStringLiteral("headers"));
            }
            // The scripted failure comes before the session check, so it is returned to a
            // signed-out request as well.
            if (auto failure = state->takeFailure(FakeComposerState::uploadLimit)) {
                return *failure;
            }
            if (!FakeSessionRoutes::isSignedIn(request)) {
                return FakeHttpResponse::json(
                    OrderedJson{{"success", false}, {"code", 0}, {"msg", "请先登录"}});
            }
            return FakeHttpResponse::json(OrderedJson{{"success", true},
                                                      {"code", 1},
                                                      {"msg", "success"},
                                                      {"data", state->uploadLimitData}});
        });

    server.route(
        "POST", web, QStringLiteral("/postnew/multiUpload"),
        [state, web, pictures](const FakeHttpRequest& request) {
            const QList<QByteArray> order{"accept",     "cookie",       "origin",      "referer",
                                          "user-agent", "x-csrf-token", "content-type"};
            QString problem;
            if (ownHeaderNames(request) != order || request.header("accept") != "*/*") {
                problem = QStringLiteral("headers");
            } else if (!isUploadReferer(request.header("referer"), web)) {
                problem = QStringLiteral("referer");
            } else {
                const QByteArray referer = request.header("referer");
                // The referer's form has already been accepted, so its own path is handed back as
                // the expected one. That leaves the header order, session, token and origin for
                // writeProblem to decide.
                problem = writeProblem(
                    request, web, order,
                    QString::fromUtf8(referer.mid(QByteArray("http://" + web.toUtf8()).size())));
            }
            // The body is taken apart only when the headers passed; the first problem found is the
            // one reported.
            FakeComposerState::Picture picture;
            if (problem.isEmpty()) {
                problem = readUpload(request, picture);
            }
            if (!problem.isEmpty()) {
                return badRequest(problem);
            }
            if (auto failure = state->takeFailure(FakeComposerState::upload)) {
                return *failure;
            }
            // The path comes from the picture's bytes, so uploading the same picture twice gives
            // the same address and a single entry. The same bytes sent under another type get a
            // path of their own.
            const QString path =
                QStringLiteral("/u/") +
                QString::fromLatin1(
                    QCryptographicHash::hash(picture.bytes, QCryptographicHash::Md5).toHex()) +
                QLatin1Char('.') + pictureExtension(picture.contentType);
            state->pictures.insert(path, picture);
            // The answer is a bare array with one address, without the code and message that the
            // other writes return.
            return FakeHttpResponse::json(
                OrderedJson::array({utf8(QStringLiteral("http://") + pictures + path)}));
        });

    server.routeRegex("GET", web, QRegularExpression(QStringLiteral("^/newpost/788/(\\d+)$")),
                      [state](const FakeHttpRequest& request) {
                          if (request.header("accept") !=
                              "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8") {
                              return badRequest(QStringLiteral("accept"));
                          }
                          if (auto failure = state->takeFailure(FakeComposerState::editPage)) {
                              return *failure;
                          }
                          const QString tid = request.captures.value(0);
                          // A signed-out reader gets the same 404 page as one who asks for an
                          // unknown thread, so a test cannot tell the two apart by the answer.
                          if (!FakeSessionRoutes::isSignedIn(request) ||
                              !state->threads.contains(tid)) {
                              return FakeHttpResponse::html("<html><body>404</body></html>", 404);
                          }
                          return FakeHttpResponse::html(state->editPageHtml(tid));
                      });

    server.routePrefix(
        "GET", pictures, QStringLiteral("/u/"), [state](const FakeHttpRequest& request) {
            // A picture request that carries a cookie is answered as not found, so a client that
            // sends its session to the picture host shows up as a missing picture.
            if (!state->pictures.contains(request.path) || request.hasHeader("cookie")) {
                return FakeHttpResponse::notFound();
            }
            // The check above has found the path, so this lookup does not insert an empty picture.
            // The bytes go out as uploaded, under the type the upload named.
            const FakeComposerState::Picture& picture = state->pictures[request.path];
            return FakeHttpResponse::bytes(picture.bytes, picture.contentType);
        });

    return state;
}
