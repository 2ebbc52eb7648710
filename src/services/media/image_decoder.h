#pragma once

#include "services/media/decoded_image.h"

#include <QByteArray>
#include <QSize>

#include <optional>

// How large a picture may be. Pictures come from strangers, so a size is checked from the
// header before any pixel is decoded.
struct ImageDecodeLimits {
    // A picture that declares more pixels than this is refused before decoding.
    qint64 maxDeclaredPixels = 50'000'000;
    // A raster picture over this many pixels must bring at least one byte per this many
    // pixels: a few bytes declaring a huge canvas (a GIF screen around a one-pixel frame) are
    // refused before a pixel is drawn. Real pictures compress far less than that.
    qint64 freeDeclaredPixels = 4'000'000;
    qint64 maxPixelsPerByte = 1'024;
    // The same from a smaller canvas for GIF, whose reader paints its whole screen (a screen
    // declared with no width becomes as wide as its frames reach) before it decodes a frame.
    qint64 freeDeclaredGifPixels = 1'000'000;
    // Larger pictures are decoded scaled down to about this many pixels...
    qint64 maxDecodedPixels = 16'000'000;
    // ...and to at most this many pixels on their longer side.
    int maxDecodedSide = 16'384;
    // A few bytes of SVG can declare any size: vector pictures are drawn at twice their size
    // while that stays within this many pixels, and larger ones scaled down to about it.
    qint64 maxVectorPixels = 2'000'000;
    // Larger animations show their first frame only.
    qint64 maxAnimatedFramePixels = 4'000'000;
};

// Decodes encoded picture bytes (any format Qt reads: PNG, JPEG, GIF, WebP, SVG, ...). Slow:
// call it off the UI thread. Never throws; a failure is TooLarge or Undecodable.
// With a valid `fitWithin` (in pixels) the picture is decoded scaled down to fit inside it,
// keeping its shape; it is never enlarged for it.
ImageLoadResult decodeImageBytes(const QByteArray& bytes, const ImageDecodeLimits& limits,
                                 QSize fitWithin = {});

// A quick, smaller decode of a large JPEG whose longer side still reaches `minSide`, at one of
// the steps (1/2, 1/4, 1/8) that JPEG decodes directly, for a view to show while the whole
// picture decodes. None for other formats, for pictures under twice `minSide`, and for
// anything decodeImageBytes would refuse. Slow enough to belong off the UI thread too.
std::optional<ImageLoadResult> decodeImagePreview(const QByteArray& bytes, int minSide,
                                                  const ImageDecodeLimits& limits);
