#pragma once

#include "utils/json.h"
#include "utils/user_facing_exception.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// A catalogue could not be read or used; the message is meant for the user.
class ComposerEmotionCatalogException : public UserFacingException {
public:
    using UserFacingException::UserFacingException;
};

// One emotion picture: an http(s) address, a local path or a file URI.
struct ComposerEmotion {
    std::optional<QString> id;
    QString title;
    QString url;

    // An emotion without a usable address has an empty url (and title).
    static ComposerEmotion fromJson(const Json& object);
    bool operator==(const ComposerEmotion& other) const = default;
};

struct ComposerEmotionCategory {
    // The label as read.
    QString storedLabel;
    QList<ComposerEmotion> emotions;

    // Keeps the emotions that have an address.
    static ComposerEmotionCategory fromJson(const Json& object);
    // The trimmed label, or "未命名分类".
    QString label() const;
    std::optional<QString> thumbnailUrl() const;
    bool operator==(const ComposerEmotionCategory& other) const = default;
};

struct ComposerEmotionCatalog {
    QList<ComposerEmotionCategory> categories;

    // Throws ComposerEmotionCatalogException when "categories" is missing or not a list, or no
    // category keeps an emotion.
    static ComposerEmotionCatalog fromJson(const Json& object);
    // Parses and reads catalogue text; every failure is a ComposerEmotionCatalogException.
    static ComposerEmotionCatalog decode(QByteArrayView utf8);
    bool operator==(const ComposerEmotionCatalog& other) const = default;
};
