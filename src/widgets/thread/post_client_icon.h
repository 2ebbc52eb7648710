#pragma once

#include "models/thread/post_client.h"
#include "theme/app_icons.h"

#include <QString>

#include <optional>

// The icon and the tooltip of the client a post was written from; a client of kind unknown has
// neither.
namespace postClientIcon {

std::optional<appIcons::Glyph> glyph(PostClient client);
// "Android 客户端", "iPhone 客户端", "PC 客户端"; empty for unknown.
QString tooltip(PostClient client);

} // namespace postClientIcon
