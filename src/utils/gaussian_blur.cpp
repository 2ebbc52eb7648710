/*
 * Blurs an image at a reduced size, where box filters a few pixels wide stand in for a large
 * sigma. gaussianBlurred picks the reduced size, boxWidths turns the remaining sigma into three
 * widths, and boxBlur applies each width along the rows and then the columns through boxLine. The
 * pixel loops read 32-bit premultiplied pixels, so the image has to be converted before it reaches
 * them.
 */
#include "utils/gaussian_blur.h"

#include <QtMath>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The sigma left after shrinking; a box blur of this size is cheap and still smooth.
constexpr double kWorkingSigma = 3.0;

// Widths of three box filters whose sequence approximates a Gaussian of the sigma.
std::array<int, 3> boxWidths(double sigma)
{
    // For sigma 3 the ideal width is sqrt(37), about 6.08, so lower is 5 and upper 7; wanted is
    // 1.5, rounded to 2, which gives the widths 5, 5 and 7.
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    // Widths stay odd so that a box has a centre pixel and (width - 1) / 2 is a whole radius.
    if (lower % 2 == 0) {
        --lower;
    }
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double wanted =
        (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) /
        (-4.0 * lower - 4);
    const int lowerCount = int(std::lround(wanted));
    std::array<int, 3> widths{};
    for (int i = 0; i < passes; ++i) {
        widths[std::size_t(i)] = i < lowerCount ? lower : upper;
    }
    return widths;
}

// One box pass along a line of `count` pixels `stride` apart, from `source` into `target`.
void boxLine(const QRgb* source, QRgb* target, int count, qsizetype stride, int radius)
{
    const int width = 2 * radius + 1;
    // Indexes beyond the ends read the end pixel: with radius 2 the first window counts pixel 0
    // three times.
    const auto at = [&](int index) {
        return source[qsizetype(std::clamp(index, 0, count - 1)) * stride];
    };
    int sums[4] = {0, 0, 0, 0};
    for (int i = -radius; i <= radius; ++i) {
        const QRgb pixel = at(i);
        sums[0] += qAlpha(pixel);
        sums[1] += qRed(pixel);
        sums[2] += qGreen(pixel);
        sums[3] += qBlue(pixel);
    }
    for (int i = 0; i < count; ++i) {
        // Adding half the width rounds to nearest. All four channels are averaged alike, so a
        // colour never exceeds its alpha and the pixel stays validly premultiplied.
        target[qsizetype(i) * stride] =
            qRgba((sums[1] + width / 2) / width, (sums[2] + width / 2) / width,
                  (sums[3] + width / 2) / width, (sums[0] + width / 2) / width);
        // Sliding the window by one swaps one pixel for another, so the cost per pixel does not
        // grow with the radius. Source and target must differ, since leaving pixels are read after
        // their place in the target is written.
        const QRgb leaving = at(i - radius);
        const QRgb entering = at(i + radius + 1);
        sums[0] += qAlpha(entering) - qAlpha(leaving);
        sums[1] += qRed(entering) - qRed(leaving);
        sums[2] += qGreen(entering) - qGreen(leaving);
        sums[3] += qBlue(entering) - qBlue(leaving);
    }
}

void boxBlur(QImage& image, int radius)
{
    if (radius < 1) {
        return;
    }
    const int w = image.width();
    const int h = image.height();
    QImage scratch(image.size(), image.format());
    // Steps in whole pixels, padding included. It serves both images because they share size and
    // format.
    const qsizetype rowStride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    for (int y = 0; y < h; ++y) {
        boxLine(reinterpret_cast<const QRgb*>(image.constScanLine(y)),
                reinterpret_cast<QRgb*>(scratch.scanLine(y)), w, 1, radius);
    }
    const auto* from = reinterpret_cast<const QRgb*>(scratch.constBits());
    auto* into = reinterpret_cast<QRgb*>(image.bits());
    for (int x = 0; x < w; ++x) {
        boxLine(from + x, into + x, h, rowStride, radius);
    }
}

} // namespace

QImage gaussianBlurred(const QImage& image, double sigma)
{
    if (image.isNull() || sigma < 0.5) {
        return image;
    }
    // Premultiplied colours carry their alpha as weight, so transparent pixels do not tint their
    // neighbours.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Sigma 12 shrinks by 4, so a width of 400 becomes 100; a sigma up to 3 leaves the size alone.
    const double shrink = std::max(1.0, sigma / kWorkingSigma);
    const QSize small(std::max(1, int(std::lround(source.width() / shrink))),
                      std::max(1, int(std::lround(source.height() / shrink))));
    QImage work = small == source.size()
                      ? source.copy()
                      : source.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Taken from the rounded width, not from shrink: sigma 12 on 101 pixels works on 25 and needs
    // about 2.97.
    const double workingSigma = sigma * small.width() / double(source.width());
    for (const int width : boxWidths(workingSigma)) {
        boxBlur(work, (width - 1) / 2);
    }
    QImage result =
        work.size() == source.size()
            ? work
            : work.scaled(source.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(image.devicePixelRatio());
    return result;
}
