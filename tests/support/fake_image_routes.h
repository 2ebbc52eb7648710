#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QUrl>

#include <memory>

class FakeAnswerGate;
class FakeForumServer;

// The pictures the fake forum serves, on the host "pic." + domain:
//   /gen/png/<name>   /gen/jpg/<name>   a generated picture of the size the name carries, as
//                                       "w_1200_h_800" or "a_w_1200_h_800_b" (up to 8000 a side)
//   /anim.gif         an animated GIF of 6 frames, 120 x 80
//   /vector.svg       an SVG of 240 x 120
//   /huge.png         a PNG header declaring 100000 x 100000 pixels, with no real pixels
//   /broken.png       a body that is no picture, sent as image/png
//   /missing.png      404
//   /stalled.png      a 640 x 480 PNG held until `stallGate` is released
//   /cut.png          a 640 x 480 PNG whose body stops halfway
struct FakeImageRoutes {
    QString host;
    std::shared_ptr<FakeAnswerGate> stallGate;

    QUrl url(const QString& path) const;
    // The address of a generated picture: format "png" or "jpg".
    QUrl generatedUrl(QSize size, const QString& format = QStringLiteral("png"),
                      const QString& name = {}) const;
};

FakeImageRoutes registerFakeImageRoutes(FakeForumServer& server, const QString& domain);

// The bytes behind the routes, for tests that need them without a server.
QByteArray fakeGeneratedImage(QSize size, const char* format = "PNG");
QByteArray fakeAnimatedGif();
QByteArray fakeSvgImage();
QByteArray fakeHugePngHeader();
