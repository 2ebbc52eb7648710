/*
 * Reads and writes the stored shortcut leniently: a value that is not an object gives an empty tid
 * and the fallback title instead of an error.
 */
#include "models/thread_list/pinned_thread_shortcut.h"

#include "utils/text_rules.h"

namespace {

QString trimmedMember(const Json& object, const char* key)
{
    if (!object.is_object()) {
        return {};
    }
    const auto it = object.find(key);
    // A null member counts as missing and gives an empty text.
    if (it == object.end() || it->is_null()) {
        return {};
    }
    return text::trimmed(json::textForm(*it));
}

} // namespace

PinnedThreadShortcut PinnedThreadShortcut::fromJson(const Json& value)
{
    PinnedThreadShortcut shortcut;
    shortcut.tid = trimmedMember(value, "tid");
    shortcut.title = trimmedMember(value, "title");
    // Needs the tid read above: tid "42" with a blank title gives "帖子 42".
    if (shortcut.title.isEmpty()) {
        shortcut.title = fallbackTitle(shortcut.tid);
    }
    return shortcut;
}

Json PinnedThreadShortcut::toJson() const
{
    Json object = Json::object();
    object["tid"] = json::toStd(tid);
    object["title"] = json::toStd(title);
    return object;
}

QString PinnedThreadShortcut::fallbackTitle(const QString& tid)
{
    return QStringLiteral("帖子 ") + tid;
}
