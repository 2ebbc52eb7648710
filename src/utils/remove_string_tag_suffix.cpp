/*
 * Cuts at most one media tag off the end of a text, so "a[图片][视频]" gives "a[图片]".
 */
#include "utils/remove_string_tag_suffix.h"

namespace RemoveStringTagSuffix {

QString removeSuffixTag(const QString& text)
{
    for (const QString& tag :
         {QStringLiteral("[图片]"), QStringLiteral("[多图]"), QStringLiteral("[视频]")}) {
        if (text.endsWith(tag)) {
            return text.left(text.size() - tag.size());
        }
    }
    return text;
}

} // namespace RemoveStringTagSuffix
