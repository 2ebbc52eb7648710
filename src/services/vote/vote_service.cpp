/*
 * Fetches a poll, casts a vote and withdraws one, each ending in a fresh Vote read from the
 * server's answer. voteFor and cancelVote differ in body, address and success test, and share
 * submitVoteAction for sending and reading; getVote has its own path and its own kinds of error.
 * Network calls are awaited first, then the body is parsed on a worker through readOffThread.
 * Failures that submitVoteAction recognises become VoteActionException with a text for the user,
 * while getVote reports English texts.
 */
#include "services/vote/vote_service.h"

#include "models/model_parsing.h"
#include "network/app_http_client.h"
#include "network/http_status_exception.h"
#include "services/thread/forum_json_request.h"
#include "services/thread/thread_detail_service.h"
#include "utils/text_rules.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {

const QString kVoteSuccessCode = QStringLiteral("PC000000");
const QString kCancelSuccessCode = QStringLiteral("VT000000");

QString trimmedText(const Json& answer, std::string_view key)
{
    return text::trimmed(model_parsing::parseString(json::member(answer, key)));
}

qint64 answerCode(const Json& answer)
{
    return model_parsing::parseInt(json::member(answer, "code"));
}

// Runs the reading on a worker, one of those that read thread pages (a poll of thousands of
// options takes tens of milliseconds to read, too long for the window to wait); what it throws
// is thrown here.
QCoro::Task<Vote> readOffThread(std::function<Vote()> reading)
{
    // One of the two is set: the vote when the reading returned, the error when it threw. The
    // rethrow below therefore has to come before the vote is taken out.
    struct Read {
        std::optional<Vote> vote;
        std::exception_ptr error;
    };
    auto future =
        QtConcurrent::run(&ThreadDetailService::readingPool(), [reading = std::move(reading)] {
            Read read;
            try {
                read.vote = reading();
            } catch (...) {
                read.error = std::current_exception();
            }
            return read;
        });
    Read read = co_await future;
    // Rethrows the original exception in the awaiting coroutine, so callers can still catch it by
    // its own type.
    if (read.error) {
        std::rethrow_exception(read.error);
    }
    Vote vote = std::move(*read.vote);
    co_return vote;
}

} // namespace

VoteService::VoteService(AppHttpClient& client)
    : m_client(client)
{}

VoteService::~VoteService() = default;

// Puts the status before the closing stop: "X。" with 503 becomes "X（503）。". Just the first "。" is
// removed, and a text without one simply gets the ending.
QString VoteService::statusFailureText(const QString& failureText, int statusCode)
{
    QString text = failureText;
    const qsizetype stop = text.indexOf(QStringLiteral("。"));
    if (stop >= 0) {
        text.remove(stop, 1);
    }
    return text + QStringLiteral("（") + QString::number(statusCode) + QStringLiteral("）。");
}

// Built on first use and kept in m_voteUri; later calls return the kept address without asking the
// endpoints again.
QUrl VoteService::voteUri()
{
    if (!m_voteUri) {
        const ForumEndpoints& endpoints = m_client.endpoints();
        m_voteUri = endpoints.url(endpoints.forumWebHost, votePath);
    }
    return *m_voteUri;
}

// The id is sent without a range check, unlike in the two actions below. Transport errors are not
// translated here.
QCoro::Task<Vote> VoteService::getVote(qint64 voteId)
{
    const QUrl url = forum_json_request::withQuery(
        m_client.apiConfig().apiPath(voteInfoPath, voteInfoGatewayVersion),
        {{QStringLiteral("voteId"), QString::number(voteId)}});
    auto request = m_client.get(url);
    const HttpResponse response = co_await std::move(request);
    if (response.statusCode != 200) {
        throw HttpStatusException(response.statusCode,
                                  QStringLiteral("Failed to get vote info: HTTP ") +
                                      QString::number(response.statusCode) + QLatin1Char('.'));
    }
    // The lambda holds its own copy of the body, so the worker does not reach into this
    // coroutine's frame.
    auto reading = readOffThread([body = response.body] {
        const Json parsed = json::parse(body);
        const Json& answer = model_parsing::parseMap(parsed);
        // The answer carries a code of its own, so HTTP 200 alone does not mean success; the
        // server's msg becomes part of the error.
        if (answerCode(answer) != 200) {
            const QString message = QStringLiteral("Failed to get vote info: ") +
                                    model_parsing::parseString(json::member(answer, "msg"));
            throw std::runtime_error(message.toStdString());
        }
        return Vote::fromJson(model_parsing::parseMap(json::member(answer, "data")));
    });
    Vote vote = co_await std::move(reading);
    co_return vote;
}

QCoro::Task<Vote> VoteService::voteFor(qint64 voteId, QList<qint64> sorts)
{
    if (voteId < 1) {
        throw VoteActionException(invalidVoteText);
    }
    // Cleans the choice in three steps: 3, 0, 1, 3, -2 becomes 3, 1, 3, then 1, 3, 3, then 1, 3.
    // Sorting has to precede std::unique, which drops neighbouring repeats only.
    sorts.removeIf([](qint64 sort) { return sort <= 0; });
    std::sort(sorts.begin(), sorts.end());
    sorts.erase(std::unique(sorts.begin(), sorts.end()), sorts.end());
    // Tested after the cleaning, so a list of nothing but zeros or negatives is refused too,
    // before a request is made.
    if (sorts.isEmpty()) {
        throw VoteActionException(noOptionText);
    }
    Json sortList = Json::array();
    for (const qint64 sort : std::as_const(sorts)) {
        sortList.push_back(sort);
    }
    Json body = Json::object();
    // The id goes out as text here, for example "42", whereas cancelVote sends it as a number.
    body["voteId"] = json::toStd(QString::number(voteId));
    body["sortList"] = std::move(sortList);
    co_return co_await submitVoteAction(
        json::dump(body), voteFailureText,
        [](const Json& answer) {
            // Both codes must match. Casting a vote answers with code 1 and internalCode,
            // cancelling with code 200 and returnCode, which is why each caller brings its own
            // test.
            return answerCode(answer) == 1 &&
                   trimmedText(answer, "internalCode") == kVoteSuccessCode;
        },
        voteUri());
}

QCoro::Task<Vote> VoteService::cancelVote(qint64 voteId)
{
    if (voteId < 1) {
        throw VoteActionException(invalidVoteText);
    }
    Json body = Json::object();
    body["voteId"] = voteId;
    co_return co_await submitVoteAction(
        json::dump(body), cancelFailureText,
        [](const Json& answer) {
            return answerCode(answer) == 200 &&
                   trimmedText(answer, "returnCode") == kCancelSuccessCode;
        },
        QUrl(m_client.apiConfig().apiPath(cancelVotePath)));
}

// The success test runs on a worker thread, so it must not depend on objects bound to the UI
// thread; the two tests passed in capture nothing. Parameters are taken by value because they are
// needed after the coroutine suspends.
QCoro::Task<Vote> VoteService::submitVoteAction(QByteArray body, QString failureText,
                                                SuccessTest succeeded, QUrl url)
{
    HttpResponse response;
    try {
        auto sending = m_client.send(HttpRequest::post(
            url, body, contentType, {{QByteArrayLiteral("accept"), acceptHeader}}));
        // The listed exception types turn into the action's failure text; other types pass through
        // unchanged.
        response = co_await std::move(sending);
    } catch (const HttpTransportException&) {
        throw VoteActionException(failureText);
    } catch (const std::invalid_argument&) {
        throw VoteActionException(failureText);
    } catch (const std::out_of_range&) {
        throw VoteActionException(failureText);
    } catch (const std::range_error&) {
        throw VoteActionException(failureText);
    }
    if (response.statusCode != 200) {
        throw VoteActionException(statusFailureText(failureText, response.statusCode));
    }
    // failureText is moved into the worker's lambda here, so it must not be used in this coroutine
    // afterwards.
    auto reading = readOffThread([body = response.body, failureText = std::move(failureText),
                                  succeeded = std::move(succeeded)] {
        const Json answer = decodeResponseBody(body, failureText);
        if (succeeded(answer)) {
            // A success code without a poll object counts as a failure, since there would be no
            // Vote to return.
            const Json& data = json::member(answer, "data");
            if (!data.is_object()) {
                throw VoteActionException(failureText);
            }
            try {
                return Vote::fromJson(data);
            } catch (const std::invalid_argument&) {
                // An option list with something other than objects in it: not a poll we can
                // show.
                throw VoteActionException(failureText);
            }
        }
        // Reached when the success test fails: the server's own message is preferred, and a
        // missing or blank one gives way to the action's text.
        const std::optional<QString> message =
            text::trimOrAbsent(model_parsing::parseNullableString(json::member(answer, "msg")));
        throw VoteActionException(message.value_or(failureText));
    });
    Vote vote = co_await std::move(reading);
    co_return vote;
}

Json VoteService::decodeResponseBody(const QByteArray& body, const QString& failureText)
{
    Json answer = json::tryParse(body);
    // Refuses text that is not JSON and also valid JSON of another shape, such as [1], so the
    // caller can look up keys in the result.
    if (answer.is_discarded() || !answer.is_object()) {
        throw VoteActionException(failureText);
    }
    return answer;
}
