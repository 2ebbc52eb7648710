/*
 * Splits an href into address and link kind by looking for a marker at the end of the trimmed
 * text.
 */
#include "models/composer/composer_link_type_codec.h"

#include "utils/text_rules.h"

namespace ComposerLinkTypeCodec {

std::pair<QString, ComposerLinkNodeType> decodeHref(const std::optional<QString>& href)
{
    QString text = text::trimmed(href.value_or(QString()));
    if (text.isEmpty()) {
        return {QString(), ComposerLinkNodeType::link};
    }
    // Decided before the loop below strips the markers that show it.
    const auto type = text.endsWith(kCardLinkMarker) ? ComposerLinkNodeType::cardLink
                                                     : ComposerLinkNodeType::link;
    // Repeated markers all come off. An href made only of markers ends up empty but is still a
    // cardLink.
    while (text.endsWith(kCardLinkMarker)) {
        text.chop(kCardLinkMarker.size());
    }
    return {text, type};
}

} // namespace ComposerLinkTypeCodec
