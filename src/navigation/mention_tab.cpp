/*
 * Maps the messages page's tab to its query value and back, so that a tab survives the round trip
 * through a location.
 */
#include "navigation/mention_tab.h"

#include "utils/text_rules.h"

namespace mentionTab {

// Trims first and compares case-sensitively: " light " picks the light tab, "Light" the reply tab.
MentionTab fromQueryValue(const std::optional<QString>& value)
{
    const QString trimmed = value ? text::trimmed(*value) : QString();
    if (trimmed == QLatin1String("light")) {
        return MentionTab::light;
    }
    if (trimmed == QLatin1String("private")) {
        return MentionTab::privateMessage;
    }
    return MentionTab::reply;
}

std::optional<QString> queryValue(MentionTab tab)
{
    switch (tab) {
    case MentionTab::light:
        return QStringLiteral("light");
    case MentionTab::privateMessage:
        return QStringLiteral("private");
    // The default tab needs no query value, since fromQueryValue answers reply for an absent one.
    case MentionTab::reply:
        break;
    }
    return std::nullopt;
}

} // namespace mentionTab
