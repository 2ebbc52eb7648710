#pragma once

#include "models/author.h"

#include <QString>

#include <optional>

enum class AuthorIdentityKind { euid, puid };

QString authorIdentityKindName(AuthorIdentityKind kind);

// One typed user id of the forum.
class AuthorIdentity {
public:
    // Throw std::invalid_argument for a blank text.
    static AuthorIdentity euid(const QString& value);
    static AuthorIdentity puid(const QString& value);

    // An identity when exactly one of the two texts is present and not blank.
    static std::optional<AuthorIdentity> fromTyped(const std::optional<QString>& euid,
                                                   const std::optional<QString>& puid);

    // A bare digit text: 7 to 9 digits are a puid, 13 or more an euid, anything else none.
    static std::optional<AuthorIdentity> infer(const std::optional<QString>& value);

    AuthorIdentityKind kind() const { return m_kind; }
    const QString& value() const { return m_value; }

    bool matchesAuthor(const Author& author) const;

    // "puid:12345678"
    QString toString() const;

    bool operator==(const AuthorIdentity& other) const = default;

private:
    AuthorIdentity(AuthorIdentityKind kind, QString value);

    AuthorIdentityKind m_kind;
    QString m_value;
};

std::optional<AuthorIdentity> preferredIdentity(const Author& author);
std::optional<AuthorIdentity> identityOfKind(const Author& author, AuthorIdentityKind kind);
