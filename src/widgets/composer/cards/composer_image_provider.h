#pragma once

#include "services/media/image_loader.h"

#include <QString>
#include <QUrl>

#include <optional>

class ComposerLocalFiles;

// Where a composer preview reads a picture from, and how the image loader is to read it.
struct ComposerImageProvider {
    QUrl url;
    ImageLoadOptions options;
    // A file on this machine (or a share the picker returned), not an address.
    bool isLocalFile = false;

    friend bool operator==(const ComposerImageProvider& a, const ComposerImageProvider& b)
    {
        return a.url == b.url && a.options.allowLocalSources == b.options.allowLocalSources &&
               a.isLocalFile == b.isLocalFile;
    }
};

// The picture of a composer image source (a picked file's path or an uploaded address), or none.
// The source is trimmed; a blank one has no picture. An address whose scheme is http, https,
// data or blob (in any letter case) is loaded as such, with no login cookie. Anything else is
// taken as a local file path and opened through the loader with local sources allowed, but
// only as the composer's local-file rule lets it: a path or file: URL naming another machine
// opens only when the file picker returned it in this run, so one that came with restored or
// pasted content has no picture (its card shows the fallback, as for a missing file).
std::optional<ComposerImageProvider> resolveComposerImageProvider(const QString& source);
std::optional<ComposerImageProvider> resolveComposerImageProvider(const QString& source,
                                                                  const ComposerLocalFiles& files);
