/*
 * Holds the login cookies in one of two forms and turns them into stored text or a Cookie header.
 * fromPersistedValue tries the JSON form first and falls back to a bare header, while fromCookies
 * is the step that makes entries normalised, unique and sorted. The methods that read the jar look
 * at the entries first and at the raw header only when there are none. A raw header has no scope
 * or expiry, so it cannot be matched against a URL.
 */
#include "auth/auth_cookie_jar.h"

#include "utils/text_rules.h"

#include <QHash>

#include <algorithm>

namespace {

// Orders by domain, with an absent one first, then longer paths, then name. The value decides only
// between cookies such as "a" on "/x" and "a" on "/y", whose domain, path length and name are
// equal.
bool jarOrderLess(const AuthCookieEntry& a, const AuthCookieEntry& b)
{
    const QString domainA = a.domain.value_or(QString());
    const QString domainB = b.domain.value_or(QString());
    if (domainA != domainB) {
        return domainA < domainB;
    }
    if (a.path.size() != b.path.size()) {
        return a.path.size() > b.path.size();
    }
    if (a.name != b.name) {
        return a.name < b.name;
    }
    return a.value < b.value;
}

// The pointers are borrowed from the jar's own list, so they must be used before that list
// changes. No entries give an empty string.
QString joinPairs(const QList<const AuthCookieEntry*>& entries)
{
    QStringList pairs;
    pairs.reserve(entries.size());
    for (const AuthCookieEntry* entry : entries) {
        pairs.append(entry->requestPair());
    }
    return pairs.join(QStringLiteral("; "));
}

// The entries of a structured stored value, or none when the text is not structured.
std::optional<QList<AuthCookieEntry>> structuredEntries(const QString& text)
{
    // Accepts an object with a "cookies" array as well as a bare array. The list pointer refers
    // into the decoded value, which therefore has to stay alive until the loop ends.
    const Json decoded = json::tryParse(text.toUtf8());
    const Json* list = nullptr;
    if (decoded.is_object()) {
        const auto found = decoded.find("cookies");
        if (found == decoded.end()) {
            return std::nullopt;
        }
        list = &*found;
    } else if (decoded.is_array()) {
        list = &decoded;
    } else {
        return std::nullopt;
    }
    if (!list->is_array()) {
        return std::nullopt;
    }
    QList<AuthCookieEntry> entries;
    try {
        for (const Json& element : *list) {
            // Elements that are not objects, and those for which fromJson finds no name, are left
            // out without rejecting the rest.
            if (!element.is_object()) {
                continue;
            }
            if (auto entry = AuthCookieEntry::fromJson(element)) {
                entries.append(std::move(*entry));
            }
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // An empty list is still a result, distinct from none: the stored text
    // {"schemaVersion":1,"cookies":[]} leads to the empty jar and is not taken for a raw header.
    return entries;
}

} // namespace

AuthCookieJar AuthCookieJar::fromCookies(const QList<AuthCookieEntry>& entries)
{
    // Maps each key to its position in the filed list. The positions hold because that list only
    // grows until the sort, which comes after the last lookup.
    QHash<QString, qsizetype> slots;
    QList<AuthCookieEntry> filed;
    for (const AuthCookieEntry& given : entries) {
        AuthCookieEntry entry;
        entry.name = text::trimmed(given.name);
        if (entry.name.isEmpty()) {
            continue;
        }
        entry.value = text::trimmed(given.value);
        entry.domain = AuthCookieEntry::normalizeDomain(given.domain);
        entry.path = AuthCookieEntry::normalizePath(given.path);
        entry.isSecure = given.isSecure;
        entry.isHttpOnly = given.isHttpOnly;
        if (given.expiresDateMs) {
            entry.expiresDateMs = AuthCookieEntry::normalizeExpiryMs(*given.expiresDateMs);
        }
        // The line breaks keep the three parts apart, so that different splits of the same
        // characters do not run together into one key.
        const QString key = entry.domain.value_or(QString()) + QLatin1Char('\n') + entry.path +
                            QLatin1Char('\n') + entry.name;
        const auto found = slots.constFind(key);
        if (found != slots.constEnd()) {
            // A later duplicate takes over the earlier one's position: "sid" with value 1 and then
            // value 2, on the same domain and path, leaves one entry with value 2. Callers that
            // merge lists rely on this by putting the winning entries last.
            filed[*found] = std::move(entry);
        } else {
            slots.insert(key, filed.size());
            filed.append(std::move(entry));
        }
    }
    AuthCookieJar jar;
    if (filed.isEmpty()) {
        return jar;
    }
    std::stable_sort(filed.begin(), filed.end(), jarOrderLess);
    jar.m_entries = std::move(filed);
    return jar;
}

AuthCookieJar AuthCookieJar::fromHeader(const QString& header)
{
    AuthCookieJar jar;
    const QString trimmedHeader = text::trimmed(header);
    // Blank text leaves the header absent rather than empty, since isEmpty tests only whether it
    // is present.
    if (!trimmedHeader.isEmpty()) {
        jar.m_rawHeader = trimmedHeader;
    }
    return jar;
}

AuthCookieJar AuthCookieJar::fromPersistedValue(const std::optional<QString>& value)
{
    if (!value) {
        return {};
    }
    const QString trimmedValue = text::trimmed(*value);
    if (trimmedValue.isEmpty()) {
        return {};
    }
    if (const auto entries = structuredEntries(trimmedValue)) {
        return fromCookies(*entries);
    }
    return fromHeader(trimmedValue);
}

std::optional<QString> AuthCookieJar::toPersistenceValue() const
{
    // Expired entries are written too; expiry is tested when a header is built.
    if (!m_entries.isEmpty()) {
        Json cookies = Json::array();
        for (const AuthCookieEntry& entry : m_entries) {
            cookies.push_back(entry.toJson());
        }
        Json json = Json::object();
        json["schemaVersion"] = 1;
        json["cookies"] = std::move(cookies);
        return json::dumpToString(json);
    }
    if (m_rawHeader && !m_rawHeader->isEmpty()) {
        return m_rawHeader;
    }
    return std::nullopt;
}

QString AuthCookieJar::buildAllCookiesHeader(const QDateTime& now, SecureCookies secure) const
{
    // The raw header is returned whole, because it records neither expiry nor Secure marks to
    // filter by.
    if (m_entries.isEmpty()) {
        return m_rawHeader.value_or(QString());
    }
    QList<const AuthCookieEntry*> kept;
    for (const AuthCookieEntry& entry : m_entries) {
        if (entry.isExpiredAt(now) || (entry.isSecure && secure == SecureCookies::Exclude)) {
            continue;
        }
        kept.append(&entry);
    }
    return joinPairs(kept);
}

QString AuthCookieJar::buildCookieHeaderForUri(const QUrl& url, const QDateTime& now) const
{
    // A raw-header jar has no entries and so gives an empty string here.
    QList<const AuthCookieEntry*> kept;
    for (const AuthCookieEntry& entry : m_entries) {
        if (entry.matches(url, now)) {
            kept.append(&entry);
        }
    }
    // Stable, so equal paths and domains keep jar order.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const AuthCookieEntry* a, const AuthCookieEntry* b) {
                         // A cookie for "/forum" goes before one for "/"; with equal paths
                         // "bbs.example.com" goes before "example.com", and an absent domain
                         // counts as length 0 and goes last.
                         if (a->path.size() != b->path.size()) {
                             return a->path.size() > b->path.size();
                         }
                         const qsizetype domainA = a->domain ? a->domain->size() : 0;
                         const qsizetype domainB = b->domain ? b->domain->size() : 0;
                         return domainA > domainB;
                     });
    return joinPairs(kept);
}

bool AuthCookieJar::containsCookieNamed(const QString& name) const
{
    const QString wanted = text::trimmed(name);
    if (wanted.isEmpty()) {
        return false;
    }
    // Names are compared with case, and an expired entry still counts as contained.
    if (!m_entries.isEmpty()) {
        return std::any_of(
            m_entries.cbegin(), m_entries.cend(),
            [&wanted](const AuthCookieEntry& entry) { return entry.name == wanted; });
    }
    if (!m_rawHeader || m_rawHeader->isEmpty()) {
        return false;
    }
    for (const QString& part : m_rawHeader->split(QLatin1Char(';'))) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        // Parts without "=" or with nothing before it are skipped. In "a=1; sid=2" the second part
        // is " sid=2", so its name has to be trimmed before the comparison.
        if (equals > 0 && text::trimmed(part.left(equals)) == wanted) {
            return true;
        }
    }
    return false;
}
