#include "services/composer/composer_media_source.h"

#include "utils/text_rules.h"

bool isPublishableMediaSource(const QString& source, bool allowDataImage)
{
    const QString trimmed = text::trimmed(source);
    const auto startsWith = [&trimmed](QLatin1StringView prefix) {
        return trimmed.startsWith(prefix, Qt::CaseInsensitive) && trimmed.size() > prefix.size();
    };
    return startsWith(QLatin1StringView("http://")) || startsWith(QLatin1StringView("https://")) ||
           (allowDataImage && startsWith(QLatin1StringView("data:image/")));
}
