#pragma once

#include <QImage>

// A Gaussian blur for backdrops: the image is shrunk so that the remaining blur is small,
// blurred with three box passes per direction (close to a Gaussian) and grown back to its size.
// Edges repeat their outer pixels. The answer has the image's size and device pixel ratio, in
// premultiplied ARGB32; sigma is in the image's device pixels, and a sigma below 0.5 gives the
// image unchanged. Linear in the number of pixels.
QImage gaussianBlurred(const QImage& image, double sigma);
