#include "services/media/image_decoder.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace {

bool isVectorFormat(const QByteArray& format)
{
    return format == "svg" || format == "svgz";
}

// How much to scale a picture of this size so that it stays within the decoded limits.
double decodeScale(QSize size, const ImageDecodeLimits& limits)
{
    const double pixels = double(size.width()) * double(size.height());
    double scale = 1;
    if (pixels > double(limits.maxDecodedPixels)) {
        scale = std::sqrt(double(limits.maxDecodedPixels) / pixels);
    }
    const int longer = std::max(size.width(), size.height());
    if (longer * scale > limits.maxDecodedSide) {
        scale = double(limits.maxDecodedSide) / longer;
    }
    return scale;
}

// The size a picture will be drawn at. A GIF is drawn on its logical screen, which the reader
// does not report when it is larger than the frames.
QSize drawnSize(QSize declared, const QByteArray& format, const QByteArray& bytes)
{
    if (format != "gif" || bytes.size() < 10) {
        return declared;
    }
    const auto word = [&bytes](int at) {
        return int(quint8(bytes.at(at))) | int(quint8(bytes.at(at + 1))) << 8;
    };
    return declared.expandedTo(QSize(word(6), word(8)));
}

// Whether a picture of `byteCount` bytes declares more pixels than it may.
bool declaresTooManyPixels(QSize declared, const QByteArray& format, qsizetype byteCount,
                           const ImageDecodeLimits& limits)
{
    const qint64 pixels = qint64(declared.width()) * declared.height();
    if (pixels > limits.maxDeclaredPixels) {
        return true;
    }
    const qint64 free = format == "gif" ? limits.freeDeclaredGifPixels : limits.freeDeclaredPixels;
    return !isVectorFormat(format) && pixels > free &&
           (pixels - free) / std::max<qint64>(1, limits.maxPixelsPerByte) > qint64(byteCount);
}

// The most a picture of this size may be scaled by to fit inside `box`; none without a box.
std::optional<double> fitScale(QSize size, QSize box)
{
    if (!box.isValid() || box.isEmpty()) {
        return std::nullopt;
    }
    return std::min(double(box.width()) / size.width(), double(box.height()) / size.height());
}

QSize scaledSize(QSize size, double scale)
{
    return {std::max(1, int(std::lround(size.width() * scale))),
            std::max(1, int(std::lround(size.height() * scale)))};
}

} // namespace

ImageLoadResult decodeImageBytes(const QByteArray& bytes, const ImageDecodeLimits& limits,
                                 QSize fitWithin)
{
    if (bytes.isEmpty()) {
        return ImageLoadResult::broken(ImageLoadFailure::Undecodable);
    }
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        return ImageLoadResult::broken(ImageLoadFailure::Undecodable);
    }
    const QByteArray format = reader.format();
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty()) {
        // Every format we show says its size up front; one that does not is not trusted.
        return ImageLoadResult::broken(ImageLoadFailure::Undecodable);
    }
    if (declaresTooManyPixels(drawnSize(declared, format, bytes), format, bytes.size(), limits)) {
        return ImageLoadResult::broken(ImageLoadFailure::TooLarge);
    }
    const qint64 declaredPixels = qint64(declared.width()) * declared.height();
    const bool animated = reader.supportsAnimation() && reader.imageCount() > 1 &&
                          declaredPixels <= limits.maxAnimatedFramePixels;

    double scale = decodeScale(declared, limits);
    if (isVectorFormat(format)) {
        ImageDecodeLimits vector = limits;
        vector.maxDecodedPixels = std::min(limits.maxDecodedPixels, limits.maxVectorPixels);
        scale = decodeScale(declared, vector);
        // Drawn at twice its size, so that it stays sharp on high-density screens.
        if (decodeScale(scaledSize(declared, 2.0), vector) >= 1.0) {
            scale = 2.0;
        }
    }
    // Raster pictures are never enlarged for the box; vector ones stay within it.
    if (const std::optional<double> fit = fitScale(declared, fitWithin)) {
        scale = std::min(scale, *fit);
    }
    if (scale != 1.0) {
        reader.setScaledSize(scaledSize(declared, scale));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return ImageLoadResult::broken(ImageLoadFailure::Undecodable);
    }
    // A reader may not scale as asked (a GIF whose screen is wider than its frames comes back
    // at its declared size): what comes out must still be within the limits.
    if (std::max(image.width(), image.height()) > limits.maxDecodedSide ||
        qint64(image.width()) * image.height() >
            limits.maxDecodedPixels + image.width() + image.height()) {
        return ImageLoadResult::broken(ImageLoadFailure::TooLarge);
    }
    // The formats the painter draws fastest.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);

    auto decoded = std::make_shared<DecodedImage>();
    // Scaled, the picture's own size is the declared one (turned as the picture is shown):
    // the decoded pixels divided by the scale are off by the rounding, which grows as the
    // scale shrinks.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    decoded->logicalSize = scale == 1.0 ? QSizeF(image.size())
                           : turned     ? QSizeF(declared.transposed())
                                        : QSizeF(declared);
    decoded->image = std::move(image);
    if (animated) {
        decoded->animationData = bytes;
        decoded->animationFormat = format;
    }
    return {std::move(decoded), ImageLoadFailure::None};
}

std::optional<ImageLoadResult> decodeImagePreview(const QByteArray& bytes, int minSide,
                                                  const ImageDecodeLimits& limits)
{
    if (bytes.isEmpty() || minSide <= 0) {
        return std::nullopt;
    }
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead() || reader.format() != "jpeg") {
        return std::nullopt;
    }
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty() ||
        declaresTooManyPixels(declared, reader.format(), bytes.size(), limits)) {
        return std::nullopt;
    }
    const int longer = std::max(declared.width(), declared.height());
    int divisor = 1;
    while (divisor < 8 && longer / (divisor * 2) >= minSide) {
        divisor *= 2;
    }
    if (divisor == 1) {
        return std::nullopt;
    }
    // Rounded down, so that the reader picks this very step and scales nothing afterwards.
    reader.setScaledSize(
        QSize(std::max(1, declared.width() / divisor), std::max(1, declared.height() / divisor)));
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    image.convertTo(QImage::Format_RGB32);
    image.setDevicePixelRatio(1.0 / divisor);
    auto decoded = std::make_shared<DecodedImage>();
    // The whole picture's size, turned as the picture is shown.
    decoded->logicalSize = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)
                               ? QSizeF(declared.transposed())
                               : QSizeF(declared);
    decoded->image = std::move(image);
    return ImageLoadResult{std::move(decoded), ImageLoadFailure::None};
}
