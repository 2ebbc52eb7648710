/*
 * Serves test pictures from a fake picture host: generated PNG and JPG files of a requested size,
 * an animated GIF, an SVG, and several that fail in some way. The byte builders need no files on
 * disk; the GIF and the oversized PNG are put together by hand. registerFakeImageRoutes() connects
 * them to the server and returns the host name and the gate that holds the stalled picture, which
 * the caller needs to build URLs and to release that answer.
 */
#include "fake_image_routes.h"

#include "fake_answer_gate.h"
#include "fake_forum_server.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QtEndian>

#include <array>

namespace {

// Bounds the memory for one picture: 8000 by 8000 at 4 bytes a pixel is already 256 MB.
constexpr int kMaxGeneratedSide = 8000;

// A picture that shows its own shape: a colour field across, light to dark down, a grid every
// 100 pixels and a frame.
QImage generatedPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const int width = size.width();
    const int height = size.height();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Falls from 235 in the top row to 135 in the bottom one. The max() avoids dividing by
        // zero when the picture is one pixel high.
        const int value = 235 - (y * 100) / std::max(1, height - 1);
        for (int x = 0; x < width; ++x) {
            // The frame is 4 pixels wide, so a picture with a side of 8 or less is all frame.
            const bool edge = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
            const bool grid = x % 100 == 0 || y % 100 == 0;
            if (edge) {
                line[x] = qRgb(40, 40, 40);
            } else {
                // Stops at hue 300 rather than 360, where the right side would return to the red
                // of the left.
                const int hue = (x * 300) / std::max(1, width - 1);
                line[x] = QColor::fromHsv(hue, grid ? 90 : 150, grid ? value - 40 : value).rgb();
            }
        }
    }
    return image;
}

QByteArray encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 85);
    return bytes;
}

// GIF stores its numbers low byte first: 120 becomes 0x78 0x00.
void appendLe16(QByteArray& out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

// The CRC that PNG requires, computed bit by bit. Subtracting the low bit from zero gives a mask
// of all ones or all zeros, so the polynomial is applied only when that bit was set.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffU;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xedb88320U & (0U - (crc & 1U)));
        }
    }
    return ~crc;
}

// The length counts the data alone, while the CRC covers type and data. The type must have four
// letters; with empty data the chunk takes 12 bytes.
void appendPngChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type) + data;
    std::array<uchar, 4> word{};
    qToBigEndian(quint32(data.size()), word.data());
    out.append(reinterpret_cast<const char*>(word.data()), 4);
    out.append(typed);
    qToBigEndian(crc32(typed), word.data());
    out.append(reinterpret_cast<const char*>(word.data()), 4);
}

FakeHttpResponse picture(const QByteArray& bytes, const QByteArray& contentType)
{
    return FakeHttpResponse::bytes(bytes, contentType);
}

} // namespace

QUrl FakeImageRoutes::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://") + host + path);
}

// Must agree with the route pattern below: the format is png or jpg, and the name may hold only
// letters, digits and hyphens. A 640 by 480 PNG named "a" gets /gen/png/a_w_640_h_480.
QUrl FakeImageRoutes::generatedUrl(QSize size, const QString& format, const QString& name) const
{
    const QString sized = QStringLiteral("w_%1_h_%2").arg(size.width()).arg(size.height());
    return url(
        QStringLiteral("/gen/%1/%2").arg(format, name.isEmpty() ? sized : name + u'_' + sized));
}

QByteArray fakeGeneratedImage(QSize size, const char* format)
{
    return encode(generatedPicture(size), format);
}

QByteArray fakeAnimatedGif()
{
    constexpr int width = 120;
    constexpr int height = 80;
    constexpr int frames = 6;
    QByteArray gif("GIF89a");
    appendLe16(gif, width);
    appendLe16(gif, height);
    gif.append(char(0xf1)); // a global table of 4 colours
    gif.append(char(0));
    gif.append(char(0));
    // Four RGB entries. The pixel codes below are indices into them: 1 for the field, 2 for the
    // bar and 3 for the edge.
    const uchar colours[] = {0xf5, 0xf5, 0xf5, 0x3f, 0x51, 0xb5,
                             0xff, 0xc1, 0x07, 0x30, 0x30, 0x30};
    gif.append(reinterpret_cast<const char*>(colours), sizeof colours);
    // Loop for ever.
    gif.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int frame = 0; frame < frames; ++frame) {
        // Precedes each image and carries its delay: six frames of 12 centiseconds make a loop of
        // 0.72 seconds.
        gif.append("\x21\xf9\x04\x04", 4);
        appendLe16(gif, 12); // centiseconds
        gif.append(char(0));
        gif.append(char(0));
        gif.append(char(0x2c));
        appendLe16(gif, 0);
        appendLe16(gif, 0);
        appendLe16(gif, width);
        appendLe16(gif, height);
        gif.append(char(0));
        // LZW with 8-bit codes that are all literals: a clear code every 100 pixels keeps the
        // code width from growing, so each code is one byte.
        constexpr uchar minimumCodeSize = 7;
        // Clear is 128 and end is 129, so the first free table entry is 130. A run of 100 literals
        // adds 99 entries, up to 228, which stays below the 256 where codes would need nine bits.
        constexpr uchar clearCode = 1 << minimumCodeSize;
        constexpr uchar endCode = clearCode + 1;
        gif.append(char(minimumCodeSize));
        QByteArray codes;
        // Moves the bar by 20 pixels a frame, from 0 to 100, where its right side meets the
        // picture's.
        const int barLeft = frame * (width - 20) / (frames - 1);
        for (int i = 0; i < width * height; ++i) {
            if (i % 100 == 0) {
                codes.append(char(clearCode));
            }
            const int x = i % width;
            const int y = i / width;
            const bool edge = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            const bool bar = x >= barLeft && x < barLeft + 20 && y >= 20 && y < height - 20;
            codes.append(char(edge ? 3 : bar ? 2 : 1));
        }
        codes.append(char(endCode));
        // GIF data comes in blocks with a one-byte length, hence 255 at most. The 9600 pixels, 96
        // clear codes and end code make 9697 bytes: 38 full blocks and one of 7. A zero length
        // ends the list.
        for (qsizetype at = 0; at < codes.size(); at += 255) {
            const QByteArray block = codes.mid(at, 255);
            gif.append(char(block.size()));
            gif.append(block);
        }
        gif.append(char(0));
    }
    gif.append(char(0x3b));
    return gif;
}

QByteArray fakeSvgImage()
{
    return QByteArrayLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"120\" "
        "viewBox=\"0 0 240 120\"><rect width=\"240\" height=\"120\" rx=\"16\" fill=\"#3f51b5\"/>"
        "<circle cx=\"60\" cy=\"60\" r=\"36\" fill=\"#ffc107\"/>"
        "<path d=\"M120 90 L160 30 L200 90 Z\" fill=\"#4caf50\"/></svg>");
}

// Claims 100,000 by 100,000 pixels, about 40 GB once decoded at 4 bytes each, in a tiny file, so a
// reader has to judge by the header. qCompress() puts a 4-byte size before the zlib stream; PNG
// does not allow it, so it is cut off.
QByteArray fakeHugePngHeader()
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    qToBigEndian(quint32(100'000), header.data());
    qToBigEndian(quint32(100'000), header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    appendPngChunk(png, "IHDR", header);
    // A token of pixel data: the reader learns the size long before it runs out.
    appendPngChunk(png, "IDAT", qCompress(QByteArray(64, '\0')).mid(4));
    appendPngChunk(png, "IEND", {});
    return png;
}

FakeImageRoutes registerFakeImageRoutes(FakeForumServer& server, const QString& domain)
{
    FakeImageRoutes routes;
    routes.host = QStringLiteral("pic.") + domain;
    routes.stallGate = std::make_shared<FakeAnswerGate>();
    const QString host = routes.host;

    // Generating a large picture takes a while; each one is made once.
    auto generated = std::make_shared<QHash<QString, QByteArray>>();
    server.routeRegex(
        "GET", host,
        QRegularExpression(QStringLiteral(
            "/gen/(png|jpg)/(?:[A-Za-z0-9-]+_)?w_(\\d{1,5})_h_(\\d{1,5})(?:_[A-Za-z0-9-]*)?")),
        [generated](const FakeHttpRequest& request) {
            // Only the format and the two sides are captured; the optional names are not. Five
            // digits at most keep toInt() in range.
            const QString format = request.captures.value(0);
            const QSize size(request.captures.value(1).toInt(), request.captures.value(2).toInt());
            if (size.isEmpty() || size.width() > kMaxGeneratedSide ||
                size.height() > kMaxGeneratedSide) {
                return FakeHttpResponse::notFound();
            }
            // The name is not part of the key, so URLs that differ only in name share one encoded
            // picture.
            const QString key = format + u'/' + QString::number(size.width()) + u'x' +
                                QString::number(size.height());
            auto found = generated->find(key);
            if (found == generated->end()) {
                found = generated->insert(
                    key, fakeGeneratedImage(size, format == QLatin1String("png") ? "PNG" : "JPG"));
            }
            // Cacheable, as a picture server says of pictures that never change.
            return picture(*found, format == QLatin1String("png") ? "image/png" : "image/jpeg")
                .setHeader("Cache-Control", "max-age=86400");
        });
    server.setResponse("GET", host, QStringLiteral("/anim.gif"),
                       picture(fakeAnimatedGif(), "image/gif"));
    server.setResponse("GET", host, QStringLiteral("/vector.svg"),
                       picture(fakeSvgImage(), "image/svg+xml"));
    server.setResponse("GET", host, QStringLiteral("/huge.png"),
                       picture(fakeHugePngHeader(), "image/png"));
    // A successful answer with an image type but HTML content, so only decoding can show the
    // failure.
    server.setResponse("GET", host, QStringLiteral("/broken.png"),
                       picture("<html><body>not a picture</body></html>", "image/png"));
    server.setResponse("GET", host, QStringLiteral("/missing.png"), FakeHttpResponse::notFound());
    const QByteArray middle = fakeGeneratedImage(QSize(640, 480));
    // Held until the caller releases the gate it receives in the returned routes.
    server.setResponse("GET", host, QStringLiteral("/stalled.png"),
                       picture(middle, "image/png").holdUntil(routes.stallGate));
    // Promises the full length but sends half the bytes.
    server.setResponse("GET", host, QStringLiteral("/cut.png"),
                       picture(middle, "image/png").cutBodyShort());
    return routes;
}
