/*
 * Sorts a source string into no picture, an address with default loader options, or a local file
 * whose path the file rules have agreed to open.
 */
#include "widgets/composer/cards/composer_image_provider.h"

#include "platform/composer_local_files.h"
#include "utils/text_rules.h"

namespace {

bool isAddressScheme(const QString& scheme)
{
    const QString lower = scheme.toLower();
    return lower == QLatin1String("http") || lower == QLatin1String("https") ||
           lower == QLatin1String("data") || lower == QLatin1String("blob");
}

} // namespace

std::optional<ComposerImageProvider> resolveComposerImageProvider(const QString& source)
{
    return resolveComposerImageProvider(source, composerLocalFiles());
}

std::optional<ComposerImageProvider> resolveComposerImageProvider(const QString& source,
                                                                  const ComposerLocalFiles& files)
{
    const QString text = text::trimmed(source);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QUrl address(text, QUrl::TolerantMode);
    // A drive letter or "file" read as a scheme is not on the list, so such text goes on to the
    // path check below.
    if (address.isValid() && isAddressScheme(address.scheme())) {
        return ComposerImageProvider{address, ImageLoadOptions{}, false};
    }
    const std::optional<QString> path = files.openablePath(text);
    if (!path) {
        return std::nullopt;
    }
    ImageLoadOptions options;
    options.allowLocalSources = true;
    // The URL is built from the path the rules returned, not from the text that was given.
    return ComposerImageProvider{QUrl::fromLocalFile(*path), options, true};
}
