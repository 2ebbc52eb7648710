#pragma once

#include <QString>

#include <optional>
#include <utility>

enum class ComposerLinkNodeType { link, cardLink };

// Tells a card link from a plain link by the marker an href may end with. The program only
// recognises and strips the marker; it never writes it.
namespace ComposerLinkTypeCodec {

inline constexpr QStringView kCardLinkMarker = u"#__pelorand_card_link__";

// The trimmed href without any trailing markers, and the kind the markers imply.
std::pair<QString, ComposerLinkNodeType> decodeHref(const std::optional<QString>& href);

} // namespace ComposerLinkTypeCodec
