/*
 * Matches, removes and adds title prefixes, skipping leading white space through views so that
 * text is copied only for a result. The views point into the title passed in and must not outlive
 * it.
 */
#include "utils/thread_title_mask_rules.h"

namespace {

const QString spoilerPrefix = QStringLiteral("[剧透]");

bool isWhiteSpace(QChar c)
{
    // QChar::isSpace covers exactly the Unicode White_Space characters.
    return c.isSpace() || c.unicode() == 0xFEFF;
}

QStringView withoutLeadingWhiteSpace(QStringView title)
{
    qsizetype begin = 0;
    while (begin < title.size() && isWhiteSpace(title.at(begin))) {
        ++begin;
    }
    return title.mid(begin);
}

} // namespace

const QList<ThreadTitleMaskRule>& threadTitleMaskRules()
{
    static const QList<ThreadTitleMaskRule> rules{
        {QStringList{spoilerPrefix}, QStringLiteral("剧透")},
    };
    return rules;
}

std::optional<ThreadTitleMaskRule> matchThreadTitleMaskRule(const QString& title,
                                                            const QList<ThreadTitleMaskRule>& rules)
{
    const QStringView rest = withoutLeadingWhiteSpace(title);
    for (const ThreadTitleMaskRule& rule : rules) {
        for (const QString& prefix : rule.prefixes) {
            // List order decides: the first matching rule wins, even when a later one has a longer
            // prefix.
            if (rest.startsWith(prefix)) {
                return rule;
            }
        }
    }
    return std::nullopt;
}

bool hasSpoilerThreadTitlePrefix(const QString& title)
{
    return withoutLeadingWhiteSpace(title).startsWith(spoilerPrefix);
}

QString removeSpoilerThreadTitlePrefix(const QString& title)
{
    const QStringView rest = withoutLeadingWhiteSpace(title);
    if (!rest.startsWith(spoilerPrefix)) {
        return title;
    }
    // Takes off one prefix only: "[剧透][剧透] a" gives "[剧透] a".
    return withoutLeadingWhiteSpace(rest.mid(spoilerPrefix.size())).toString();
}

QString buildThreadTitleForSubmission(const QString& title, bool spoiler)
{
    if (!spoiler) {
        return title;
    }
    const QString rest = removeSpoilerThreadTitlePrefix(title);
    // A title without the prefix came back untrimmed, so its leading white space is dropped here.
    // Both " [剧透] a" and " a" become "[剧透]a".
    return spoilerPrefix + withoutLeadingWhiteSpace(rest).toString();
}
