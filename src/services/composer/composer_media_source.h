#pragma once

#include <QString>

// Whether a media source may be written into a post: an http or https address, and for images
// also a data:image/ address. Local files, UNC paths, file:, blob: and resource paths never
// reach a post: they would publish the author's paths and show broken to every reader.
bool isPublishableMediaSource(const QString& source, bool allowDataImage);
