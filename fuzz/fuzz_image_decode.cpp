// The image loader's decode step over any bytes: a picture comes out within the pixel limits
// (scaled down when large), or the bytes are refused as too large or undecodable.
#include "fuzz_support.h"

#include "services/media/image_decoder.h"

namespace {

constexpr const char* kTarget = "fuzz_image_decode";

void check(const ImageLoadResult& result, const ImageDecodeLimits& limits)
{
    if (result.isBroken()) {
        if (result.failure != ImageLoadFailure::TooLarge &&
            result.failure != ImageLoadFailure::Undecodable) {
            fuzz::fail(kTarget, QStringLiteral("a refusal for another reason"));
        }
        return;
    }
    const QImage& image = result.image->image;
    if (image.isNull()) {
        fuzz::fail(kTarget, QStringLiteral("a null picture"));
    }
    // "About" the limit: a scaled size is rounded per side.
    const qint64 pixels = qint64(image.width()) * image.height();
    if (pixels > limits.maxDecodedPixels + qint64(image.width()) + image.height() ||
        image.width() > limits.maxDecodedSide || image.height() > limits.maxDecodedSide) {
        fuzz::fail(kTarget, QStringLiteral("a decoded picture of %1x%2 pixels")
                                .arg(image.width())
                                .arg(image.height()));
    }
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureGuiApplication();
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    // A copy: an animation keeps its bytes.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const ImageDecodeLimits limits;
    check(decodeImageBytes(bytes, limits), limits);
    if (const auto preview = decodeImagePreview(bytes, 64, limits)) {
        check(*preview, limits);
    }
    return 0;
}
