#include "fake_video_routes.h"

#include "fake_forum_server.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

namespace fakeVideos {

namespace {

// A bounded number: at most 18 digits, so that it cannot overflow.
std::optional<qint64> number(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 18) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

FakeHttpResponse serveBytes(const FakeHttpRequest& request, const QByteArray& body,
                            const QByteArray& contentType)
{
    const qint64 size = body.size();
    if (!request.hasHeader("range")) {
        return FakeHttpResponse::bytes(body, contentType).setHeader("Accept-Ranges", "bytes");
    }
    const auto range = parseRange(request.header("range"), size);
    if (!range) {
        return FakeHttpResponse(416)
            .setHeader("Content-Range", "bytes */" + QByteArray::number(size))
            .setHeader("Accept-Ranges", "bytes");
    }
    const auto [first, last] = *range;
    return FakeHttpResponse::bytes(body.mid(first, last - first + 1), contentType, 206)
        .setHeader("Accept-Ranges", "bytes")
        .setHeader("Content-Range", "bytes " + QByteArray::number(first) + '-' +
                                        QByteArray::number(last) + '/' + QByteArray::number(size));
}

QByteArray posterBytes()
{
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 320, 240);
    gradient.setColorAt(0, QColor(0x3b, 0x5b, 0xdb));
    gradient.setColorAt(1, QColor(0xe6, 0x49, 0x80));
    painter.fillRect(image.rect(), gradient);
    // A play triangle; no text, so the fake forum needs no font (it runs without a GUI).
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawPolygon(QPolygonF({QPointF(140, 90), QPointF(140, 150), QPointF(190, 120)}));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

} // namespace

QByteArray clipBytes()
{
    QFile file(QStringLiteral(":/test-media/clip.mp4"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<std::pair<qint64, qint64>> parseRange(const QByteArray& value, qint64 size)
{
    const QByteArray text = value.trimmed();
    if (!text.startsWith("bytes=") || text.contains(',') || size <= 0) {
        return std::nullopt;
    }
    const QByteArrayView range = QByteArrayView(text).sliced(6).trimmed();
    const qsizetype dash = range.indexOf('-');
    if (dash < 0) {
        return std::nullopt;
    }
    const QByteArrayView from = range.first(dash).trimmed();
    const QByteArrayView to = range.sliced(dash + 1).trimmed();
    if (from.isEmpty()) {
        const auto suffix = number(to);
        if (!suffix || *suffix == 0) {
            return std::nullopt;
        }
        return std::pair(std::max<qint64>(0, size - *suffix), size - 1);
    }
    const auto first = number(from);
    if (!first || *first >= size) {
        return std::nullopt;
    }
    qint64 last = size - 1;
    if (!to.isEmpty()) {
        const auto end = number(to);
        if (!end || *end < *first) {
            return std::nullopt;
        }
        last = std::min(*end, size - 1);
    }
    return std::pair(*first, last);
}

void registerRoutes(FakeForumServer& server, const QString& host)
{
    const QByteArray clip = clipBytes();
    const auto serveClip = [clip](const FakeHttpRequest& request) {
        return serveBytes(request, clip, "video/mp4");
    };
    server.route("GET", host, clipPath, serveClip);
    server.route("GET", host, clipNoExtensionPath, serveClip);
    const QByteArray poster = posterBytes();
    server.route("GET", host, posterPath, [poster](const FakeHttpRequest& request) {
        return serveBytes(request, poster, "image/jpeg");
    });
    server.setResponse("GET", host, missingPath, FakeHttpResponse::notFound());
}

} // namespace fakeVideos
