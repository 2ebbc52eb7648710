/*
 * Maps the kind of client to its icon and tooltip with two parallel switches. They have no
 * default, so a compiler can warn about an unhandled kind; a kind without a case ends in the empty
 * result.
 */
#include "widgets/thread/post_client_icon.h"

namespace postClientIcon {

std::optional<appIcons::Glyph> glyph(PostClient client)
{
    switch (client) {
    case PostClient::android:
        return appIcons::android;
    case PostClient::iphone:
        return appIcons::apple;
    case PostClient::pc:
        return appIcons::monitor;
    case PostClient::unknown:
        break;
    }
    return std::nullopt;
}

QString tooltip(PostClient client)
{
    switch (client) {
    case PostClient::android:
        return QStringLiteral("Android 客户端");
    case PostClient::iphone:
        return QStringLiteral("iPhone 客户端");
    case PostClient::pc:
        return QStringLiteral("PC 客户端");
    case PostClient::unknown:
        break;
    }
    return {};
}

} // namespace postClientIcon
