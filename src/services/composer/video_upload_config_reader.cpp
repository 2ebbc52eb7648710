/*
 * Finds the upload channel's settings in page HTML and script text by searching for fixed
 * character patterns; the scripts are neither run nor parsed. The script addresses come from the
 * page, the chunk ids from one script, the tables that turn an id into an address from the runtime
 * script, and the settings from a chunk. The helpers pass views into the caller's text, so what is
 * returned to the outside is copied into strings first. Malformed pieces are skipped or give none,
 * except that chunkResolver() throws when it cannot find its tables.
 */
#include "services/composer/video_upload_config_reader.h"

#include "services/composer/video_upload_config_exception.h"
#include "utils/html/html_parser.h"
#include "utils/html/html_selector.h"
#include "utils/text_rules.h"

#include <QSet>

#include <algorithm>

namespace videoUploadConfigReader {

namespace {

// Longer digit runs are no chunk id (and would not fit an integer).
constexpr qsizetype kMaxIdDigits = 15;

// Accepts ASCII digits alone, unlike QChar::isDigit(), because digitsValue() subtracts u'0' from
// the code unit.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

std::optional<qint64> digitsValue(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > kMaxIdDigits) {
        return std::nullopt;
    }
    // With at most 15 digits the value stays at or below 999999999999999, well inside qint64, so
    // the loop cannot overflow.
    qint64 value = 0;
    for (const QChar c : digits) {
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// A double-quoted value without double quotes, not empty, starting at `from` (just after the
// opening quote): the value, with `from` moved past the closing quote. Each quote-free stretch
// is walked by at most a few starts, so the scans stay linear.
std::optional<QStringView> quotedValue(QStringView text, qsizetype& from)
{
    const qsizetype close = text.indexOf(QLatin1Char('"'), from);
    // Covers a missing quote, where indexOf() gives -1, and an empty value, where close equals
    // from. In both cases from stays where it was.
    if (close <= from) {
        return std::nullopt;
    }
    const QStringView value = text.sliced(from, close - from);
    from = close + 1;
    return value;
}

// Moves at past the literal on a match and leaves it alone otherwise, so an optional part can be
// tried without losing the position. at must not lie beyond the end of the text.
bool takeLiteral(QStringView text, qsizetype& at, QLatin1StringView literal)
{
    if (!text.sliced(at).startsWith(literal)) {
        return false;
    }
    at += literal.size();
    return true;
}

// Every `digits:"text"` pair of a brace group; later ids replace earlier ones.
QMap<qint64, QString> groupPairs(QStringView group)
{
    // For 12:"ab",7:"cd" the first pair reads the digits at 0 and 1, moves at to 4, takes ab and
    // resumes at index 7, the comma; the result maps 12 to ab and 7 to cd.
    QMap<qint64, QString> pairs;
    qsizetype i = 0;
    while (i < group.size()) {
        if (!isDigit(group.at(i)) || (i > 0 && isDigit(group.at(i - 1)))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < group.size() && isDigit(group.at(end))) {
            ++end;
        }
        const QStringView digits = group.sliced(i, end - i);
        qsizetype at = end;
        if (!takeLiteral(group, at, QLatin1StringView(":\""))) {
            i = end;
            continue;
        }
        const auto value = quotedValue(group, at);
        if (!value) {
            i = end;
            continue;
        }
        // An id with too many digits drops its pair, yet the scan still resumes behind the value,
        // so digits inside that value are not mistaken for ids.
        if (const auto id = digitsValue(digits)) {
            pairs.insert(*id, value->toString());
        }
        i = at;
    }
    return pairs;
}

// The first two `{...}` groups (no closing brace inside) of the window.
std::optional<std::pair<QStringView, QStringView>> firstTwoGroups(QStringView window)
{
    QStringView groups[2];
    qsizetype from = 0;
    for (QStringView& group : groups) {
        const qsizetype open = window.indexOf(QLatin1Char('{'), from);
        if (open < 0) {
            return std::nullopt;
        }
        const qsizetype close = window.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0) {
            return std::nullopt;
        }
        group = window.sliced(open + 1, close - open - 1);
        // The next search starts behind the closing brace, so whatever stands between the two
        // groups is ignored.
        from = close + 1;
    }
    return std::pair(groups[0], groups[1]);
}

// The entry whose `:{appId:"` begins at `at`, or none.
std::optional<RawChannelConfig> entryAt(QStringView text, qsizetype at)
{
    static const QLatin1StringView keys[] = {
        QLatin1StringView(":{appId:\""), QLatin1StringView(",module:\""),
        QLatin1StringView(",path:\""), QLatin1StringView(",sk:\""),
        QLatin1StringView(",action:\"")};
    QStringView values[5];
    qsizetype cursor = at;
    // The five keys must follow one another directly and in this order; anything in between, or an
    // empty value, rejects the entry. Each literal ends with the opening quote, which puts the
    // cursor where quotedValue() expects it.
    for (int k = 0; k < 5; ++k) {
        if (!takeLiteral(text, cursor, keys[k])) {
            return std::nullopt;
        }
        const auto value = quotedValue(text, cursor);
        if (!value) {
            return std::nullopt;
        }
        values[k] = *value;
    }
    RawChannelConfig entry{values[0].toString(), values[1].toString(), values[2].toString(),
                           values[3].toString(), values[4].toString(), std::nullopt};
    if (takeLiteral(text, cursor, QLatin1StringView(",host:\""))) {
        // An empty or unclosed host leaves the field unset and does not reject the entry.
        if (const auto host = quotedValue(text, cursor)) {
            entry.host = host->toString();
        }
    }
    return entry;
}

} // namespace

std::optional<QUrl> ChunkResolver::chunkUrl(qint64 id) const
{
    const QString hash = hashes.value(id);
    if (hash.isEmpty()) {
        return std::nullopt;
    }
    // With id 12 and hash ab the file is 12.ab.js, or x.ab.js when the names map 12 to x.
    const QString name = names.contains(id) ? names.value(id) : QString::number(id);
    const QUrl url(baseUrl.toString(QUrl::FullyEncoded) + name + QLatin1Char('.') + hash +
                       QStringLiteral(".js"),
                   QUrl::TolerantMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

QList<QUrl> scriptUrls(const QString& html, const QUrl& pageUrl)
{
    const auto document = parseHtmlDocument(html);
    const HtmlSelector selector(u"script[src]");
    QList<QUrl> urls;
    QSet<QUrl> seen;
    for (const HtmlNode* script : selector.all(*document)) {
        const QString src = text::trimmed(script->attribute(u"src"));
        if (src.isEmpty()) {
            continue;
        }
        const QUrl url = src.startsWith(QLatin1String("//"))
                             ? QUrl(pageUrl.scheme() + QLatin1Char(':') + src)
                             : pageUrl.resolved(QUrl(src));
        // Duplicates are judged after resolving, so a relative and an absolute src of the same
        // script count once.
        if (!url.isValid() || seen.contains(url)) {
            continue;
        }
        seen.insert(url);
        urls.append(url);
    }
    return urls;
}

std::optional<QUrl> firstContaining(const QList<QUrl>& urls, QStringView part)
{
    for (const QUrl& url : urls) {
        if (url.toString().contains(part)) {
            return url;
        }
    }
    return std::nullopt;
}

QList<qint64> lazyChunkIds(QStringView script)
{
    QSet<qint64> seen;
    qsizetype from = 0;
    while (true) {
        const qsizetype found = script.indexOf(QLatin1StringView(".e("), from);
        if (found < 0) {
            break;
        }
        // The 3 is the length of the searched text. In x.e(42) found is 1, the digits begin at 4
        // and end stops at 6, on the closing parenthesis.
        qsizetype end = found + 3;
        while (end < script.size() && isDigit(script.at(end))) {
            ++end;
        }
        // The parenthesis must follow the digits directly, so .e(42,1) is passed over; .e() gets
        // this far but digitsValue() gives none for it.
        if (end < script.size() && script.at(end) == QLatin1Char(')')) {
            if (const auto id = digitsValue(script.sliced(found + 3, end - found - 3))) {
                seen.insert(*id);
            }
        }
        from = std::max(end, found + 1);
    }
    QList<qint64> ids(seen.cbegin(), seen.cend());
    // QSet iterates in no fixed order; sorting gives callers the same sequence for the same
    // script.
    std::sort(ids.begin(), ids.end());
    return ids;
}

ChunkResolver chunkResolver(QStringView runtime, const QUrl& runtimeUrl)
{
    const qsizetype start = runtime.indexOf(QLatin1StringView("static/chunks/"));
    if (start < 0) {
        throw VideoUploadConfigException(
            QStringLiteral("未能在 webpack runtime 中定位到 chunk URL 生成逻辑。"));
    }
    // The minimum keeps first() within range when the runtime ends sooner. Both groups have to
    // close inside this window, or the reading fails.
    const QStringView window =
        runtime.sliced(start).first(std::min(kResolverWindow, runtime.size() - start));
    const auto groups = firstTwoGroups(window);
    if (!groups) {
        throw VideoUploadConfigException(
            QStringLiteral("未能在 webpack runtime 中解析 chunk 映射。"));
    }
    ChunkResolver resolver;
    // The position decides the meaning: the first group holds names, the second hashes.
    resolver.names = groupPairs(groups->first);
    resolver.hashes = groupPairs(groups->second);
    // Resolving "./" drops the file name, so a runtime at /a/chunks/w.js gives the folder
    // /a/chunks/.
    resolver.baseUrl = runtimeUrl.resolved(QUrl(QStringLiteral("./")));
    return resolver;
}

QMap<QString, RawChannelConfig> channelEntries(QStringView script)
{
    static const QLatin1StringView kinds[] = {QLatin1StringView("IMAGE"),
                                              QLatin1StringView("VIDEO"), QLatin1StringView("APK")};
    QMap<QString, RawChannelConfig> entries;
    const QLatin1StringView opener(":{appId:\"");
    qsizetype from = 0;
    while (true) {
        const qsizetype found = script.indexOf(opener, from);
        if (found < 0) {
            break;
        }
        from = found + 1;
        for (const QLatin1StringView kind : kinds) {
            // The kind is the text right before the opener. When a script begins with
            // VIDEO:{appId:", found is 5 and the five characters from 0 are compared. The length
            // test keeps sliced() from starting below 0.
            if (found < kind.size() || script.sliced(found - kind.size(), kind.size()) != kind) {
                continue;
            }
            // A malformed entry inserts nothing, so an earlier readable one of the same kind
            // stays.
            if (auto entry = entryAt(script, found)) {
                entries.insert(QString(kind), std::move(*entry));
            }
            break;
        }
    }
    return entries;
}

} // namespace videoUploadConfigReader
