#pragma once

#include "services/media/decoded_image.h"

#include <QByteArray>

// How large a picture may be. Pictures come from strangers, so a size is checked from the
// header before any pixel is decoded.
struct ImageDecodeLimits {
    // A picture that declares more pixels than this is refused before decoding.
    qint64 maxDeclaredPixels = 50'000'000;
    // Larger pictures are decoded scaled down to about this many pixels...
    qint64 maxDecodedPixels = 16'000'000;
    // ...and to at most this many pixels on their longer side.
    int maxDecodedSide = 16'384;
    // Larger animations show their first frame only.
    qint64 maxAnimatedFramePixels = 4'000'000;
};

// Decodes encoded picture bytes (any format Qt reads: PNG, JPEG, GIF, WebP, SVG, ...). Slow:
// call it off the UI thread. Never throws; a failure is TooLarge or Undecodable.
ImageLoadResult decodeImageBytes(const QByteArray& bytes, const ImageDecodeLimits& limits);
