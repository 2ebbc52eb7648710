#pragma once

#include <QString>

// Strips the media tag that the forum appends to text previews.
namespace RemoveStringTagSuffix {

// Removes one trailing "[图片]", "[多图]" or "[视频]" (checked in that order); nothing is trimmed.
QString removeSuffixTag(const QString& text);

} // namespace RemoveStringTagSuffix
