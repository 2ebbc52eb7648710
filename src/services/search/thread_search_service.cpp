#include "services/search/thread_search_service.h"

#include "network/app_http_client.h"
#include "utils/html/html_parser.h"
#include "utils/text_rules.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Unreserved characters stay, a space becomes "+", everything else is percent-encoded UTF-8.
QByteArray encodeQueryPart(const QString& value)
{
    QByteArray encoded = QUrl::toPercentEncoding(value, QByteArrayLiteral(" "));
    encoded.replace(' ', '+');
    return encoded;
}

bool isWhiteSpace(QChar c)
{
    return c.isSpace() || c.unicode() == 0xFEFF;
}

QString trimmedEnd(const QString& value)
{
    qsizetype end = value.size();
    while (end > 0 && isWhiteSpace(value.at(end - 1))) {
        --end;
    }
    return value.left(end);
}

} // namespace

ThreadSearchService::ThreadSearchService(AppHttpClient& client)
    : m_client(client)
{}

ThreadSearchService::~ThreadSearchService() = default;

QUrl ThreadSearchService::searchUrl(const QString& query, int page, ThreadSearchSort sort) const
{
    const QList<QPair<QString, QString>> items{
        {QStringLiteral("q"), query},
        {QStringLiteral("topicId"), QString::number(topicId)},
        {QStringLiteral("sortby"), queryValue(sort)},
        {QStringLiteral("page"), QString::number(std::max(page, 1))},
    };
    QByteArray encoded;
    for (const auto& [key, value] : items) {
        if (!encoded.isEmpty()) {
            encoded += '&';
        }
        encoded += encodeQueryPart(key) + '=' + encodeQueryPart(value);
    }
    const ForumEndpoints& endpoints = m_client.endpoints();
    QUrl url = endpoints.url(endpoints.forumWebHost, QStringLiteral("/search"));
    url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    return url;
}

QCoro::Task<Result<SearchResults>> ThreadSearchService::searchThreads(QString query, int page,
                                                                      ThreadSearchSort sort)
{
    HttpResponse response;
    try {
        auto sending = m_client.get(searchUrl(query, page, sort));
        response = co_await std::move(sending);
    } catch (...) {
        co_return Result<SearchResults>::failure(searchFailedMessage, std::current_exception());
    }
    if (response.statusCode != 200) {
        co_return Result<SearchResults>::failure(searchFailedMessage);
    }
    try {
        const Json data = extractWindowDataMap(response.text());
        SearchResults results = SearchResults::fromJson(data);
        co_return Result<SearchResults>::success(std::move(results));
    } catch (...) {
        co_return Result<SearchResults>::failure(parseFailedMessage, std::current_exception());
    }
}

Json ThreadSearchService::extractWindowDataMap(const QString& html)
{
    const auto document = parseHtmlDocument(html);
    const QString payload = extractWindowDataPayload(document->elementsByTagName(u"script"));
    Json data = json::parse(payload.toUtf8());
    if (!data.is_object()) {
        throw SearchPageFormatException("window.$$data is not a JSON object.");
    }
    return data;
}

QString ThreadSearchService::extractWindowDataPayload(const QList<HtmlNode*>& scripts)
{
    static const QRegularExpression assignment(QStringLiteral("window\\.\\$\\$data\\s*="),
                                               QRegularExpression::UseUnicodePropertiesOption);
    for (const HtmlNode* script : scripts) {
        const QString content = text::trimmed(script->textContent());
        const QRegularExpressionMatch match = assignment.match(content);
        if (!match.hasMatch()) {
            continue;
        }
        QString payload = text::trimmed(content.mid(match.capturedEnd()));
        if (payload.endsWith(QLatin1Char(';'))) {
            payload = trimmedEnd(payload.chopped(1));
        }
        if (!payload.isEmpty()) {
            return payload;
        }
    }
    throw SearchPageFormatException("window.$$data not found in script tags.");
}
