/*
 * Builds typed ids from raw text and compares them with the fields of an author. The factories
 * trim the text and turn blanks away, euid and puid by throwing, fromTyped and infer by returning
 * none, so an identity holds trimmed, non-blank text. matchesAuthor relies on this and trims only
 * the author's side. The free functions at the end read an Author through fromTyped.
 */
#include "models/author_identity.h"

#include "utils/text_rules.h"

#include <stdexcept>

QString authorIdentityKindName(AuthorIdentityKind kind)
{
    return kind == AuthorIdentityKind::euid ? QStringLiteral("euid") : QStringLiteral("puid");
}

// Takes the value unchecked, so a caller inside the class must pass text that is already trimmed
// and not blank.
AuthorIdentity::AuthorIdentity(AuthorIdentityKind kind, QString value)
    : m_kind(kind)
    , m_value(std::move(value))
{}

namespace {

QString requireNotBlank(const QString& value)
{
    QString trimmed = text::trimmed(value);
    if (trimmed.isEmpty()) {
        throw std::invalid_argument("An author identity needs a non-blank value.");
    }
    return trimmed;
}

} // namespace

AuthorIdentity AuthorIdentity::euid(const QString& value)
{
    return AuthorIdentity(AuthorIdentityKind::euid, requireNotBlank(value));
}

AuthorIdentity AuthorIdentity::puid(const QString& value)
{
    return AuthorIdentity(AuthorIdentityKind::puid, requireNotBlank(value));
}

std::optional<AuthorIdentity> AuthorIdentity::fromTyped(const std::optional<QString>& euid,
                                                        const std::optional<QString>& puid)
{
    // Blank text counts as absent: euid "12" with a blank puid gives the euid 12. Two real values
    // are as ambiguous as none and give no identity.
    const auto e = text::trimOrAbsent(euid);
    const auto p = text::trimOrAbsent(puid);
    if (e && !p) {
        return AuthorIdentity(AuthorIdentityKind::euid, *e);
    }
    if (p && !e) {
        return AuthorIdentity(AuthorIdentityKind::puid, *p);
    }
    return std::nullopt;
}

std::optional<AuthorIdentity> AuthorIdentity::infer(const std::optional<QString>& value)
{
    const auto text = text::trimOrAbsent(value);
    if (!text || !text::isDigitsOnly(*text)) {
        return std::nullopt;
    }
    // The gap between the ranges is deliberate in effect: "12345678" is a puid, while "1234567890"
    // could be either and gives none.
    const auto length = text->size();
    if (length >= 7 && length <= 9) {
        return AuthorIdentity(AuthorIdentityKind::puid, *text);
    }
    if (length >= 13) {
        return AuthorIdentity(AuthorIdentityKind::euid, *text);
    }
    return std::nullopt;
}

bool AuthorIdentity::matchesAuthor(const Author& author) const
{
    // Only the field of this identity's own kind is compared, so a puid does not match an author
    // whose euid has the same digits. A blank author id cannot match, because m_value is not
    // blank.
    const QString& id = m_kind == AuthorIdentityKind::puid ? author.puid : author.euid;
    return text::trimmed(id) == m_value;
}

QString AuthorIdentity::toString() const
{
    return authorIdentityKindName(m_kind) + QLatin1Char(':') + m_value;
}

std::optional<AuthorIdentity> identityOfKind(const Author& author, AuthorIdentityKind kind)
{
    // The other id is withheld from fromTyped, which would return none for an author that has
    // both.
    if (kind == AuthorIdentityKind::puid) {
        return AuthorIdentity::fromTyped(std::nullopt, author.puid);
    }
    return AuthorIdentity::fromTyped(author.euid, std::nullopt);
}

std::optional<AuthorIdentity> preferredIdentity(const Author& author)
{
    // The euid wins; the puid is used only when the euid is blank, and an author with neither has
    // no identity.
    if (auto identity = AuthorIdentity::fromTyped(author.euid, std::nullopt)) {
        return identity;
    }
    return identityOfKind(author, AuthorIdentityKind::puid);
}
