/*
 * Fills a fake forum server with media answers whose bodies can be worked out again from the path
 * alone. One table drives both sides: registerRoutes serves each row under its content type, and
 * bodyFor reads the length from the same row, so a test can compare a saved file with bodyFor of
 * its path. The answers that fail are added after the table.
 */
#include "fake_media_download_routes.h"

#include "fake_forum_server.h"

namespace fakeMediaDownloads {

namespace {

struct MediaFile {
    const char16_t* path;
    const char* contentType;
    qsizetype size;
};

// Large enough that a body arrives in several chunks.
constexpr qsizetype large = 1024 * 1024;

constexpr MediaFile files[] = {
    {u"/a.jpg", "image/jpeg", 2000},
    {u"/photo.JPG", "image/jpeg", 2000},
    {u"/x:y?.png", "image/png", 2000},
    {u"/anim/a.gif", "image/gif", 3000},
    {u"/anim/b.gif", "image/gif", 3000},
    {u"/anim/c.gifv", "image/webp", 1000},
    {u"/anim/d.gif2", "application/octet-stream", 1000},
    {u"/video/12345", "video/mp4; codecs=\"avc1.42E01E, mp4a.40.2\"", 4000},
    {u"/img/noext", "application/octet-stream", 1000},
    {u"/big.mp4", "video/mp4", large},
    {u"/evil.exe", "image/png", 1000},
    {u"/run.scr", "video/mp4", 1000},
    {u"/desktop.lnk", "application/octet-stream", 1000},
    {u"/page.hta", "text/html", 1000},
    {u"/CON.jpg", "image/jpeg", 1000},
    {u"/com1.PNG", "image/png", 1000},
};

} // namespace

QByteArray bodyFor(const QString& path)
{
    // A path outside the table gets 1000 bytes, which is how /cut.mp4 has a body to cut. The match
    // is exact and case-sensitive.
    qsizetype size = 1000;
    for (const MediaFile& file : files) {
        if (path == QStringView(file.path)) {
            size = file.size;
        }
    }
    // Bytes that differ from file to file and from place to place in a file.
    const QByteArray seed = path.toUtf8() + '|';
    QByteArray body;
    body.reserve(size);
    // A round adds the seed and one counter byte, which wraps to 0 after 127. For /photo.JPG that
    // is 11 + 1 bytes, so 167 rounds make 2004 and truncate() leaves 2000.
    for (qsizetype i = 0; body.size() < size; ++i) {
        body.append(seed);
        body.append(char(i & 0x7f));
    }
    body.truncate(size);
    return body;
}

void registerRoutes(FakeForumServer& server, const QString& host)
{
    for (const MediaFile& file : files) {
        const QString path = QString::fromUtf16(file.path);
        server.setResponse("GET", host, path,
                           FakeHttpResponse::bytes(bodyFor(path), QByteArray(file.contentType)));
    }
    server.setResponse("GET", host, QStringLiteral("/missing.jpg"), FakeHttpResponse::notFound());
    // The head arrives; the first chunk of the body would come an hour later.
    server.setResponse("GET", host, stalledPath,
                       FakeHttpResponse::stream("late", 3'600'000, 1).setContentType("video/mp4"));
    server.setResponse("GET", host, QStringLiteral("/cut.mp4"),
                       FakeHttpResponse::bytes(bodyFor(QStringLiteral("/cut.mp4")), "video/mp4")
                           .cutBodyShort(400));
}

} // namespace fakeMediaDownloads
