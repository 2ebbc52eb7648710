#pragma once

#include <QString>

#include <optional>

// The tab the messages page opens on.
enum class MentionTab { reply, light, privateMessage };

namespace mentionTab {

// "light" and "private" pick their tabs; anything else is the reply tab.
MentionTab fromQueryValue(const std::optional<QString>& value);
// The "tab" query value; none for the reply tab.
std::optional<QString> queryValue(MentionTab tab);

} // namespace mentionTab
