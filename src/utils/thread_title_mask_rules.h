#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A kind of title that thread lists cover until the reader taps it.
struct ThreadTitleMaskRule {
    // A title matches when it begins with one of these, after its leading white space.
    QStringList prefixes;
    // Shown on the cover.
    QString label;

    bool operator==(const ThreadTitleMaskRule& other) const = default;
};

// The program's rule list: the one spoiler rule, prefix "[剧透]", label "剧透".
const QList<ThreadTitleMaskRule>& threadTitleMaskRules();

// White space here is Unicode White_Space and U+FEFF; prefixes compare exactly.

// The first rule one of whose prefixes begins the title after its leading white space.
std::optional<ThreadTitleMaskRule>
matchThreadTitleMaskRule(const QString& title,
                         const QList<ThreadTitleMaskRule>& rules = threadTitleMaskRules());

bool hasSpoilerThreadTitlePrefix(const QString& title);

// The rest behind the prefix without its leading white space; a title without the prefix is
// given back unchanged, untrimmed.
QString removeSpoilerThreadTitlePrefix(const QString& title);

// With the flag, the prefix directly followed by the title without prefix and leading white
// space; without it, the title unchanged.
QString buildThreadTitleForSubmission(const QString& title, bool spoiler);
