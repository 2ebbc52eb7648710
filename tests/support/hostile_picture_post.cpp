#include "hostile_picture_post.h"

#include <array>

namespace {

struct PictureShape {
    int width;
    int height;
    const char* format;
    // The width and height attributes written into the post; null writes none.
    const char* declaredWidth;
    const char* declaredHeight;
};

// Cycled through in this order.
constexpr std::array<PictureShape, 10> kShapes = {{
    {800, 6000, "jpg", nullptr, nullptr},
    {200, 4000, "png", nullptr, nullptr},
    {4000, 200, "jpg", nullptr, nullptr},
    {640, 480, "jpg", "640", "480"},
    {800, 6000, "jpg", "100000", "1"},
    {320, 240, "png", nullptr, nullptr},
    {200, 4000, "png", "1", "100000"},
    {120, 90, "png", "-40", "0"},
    {4000, 200, "jpg", "99999999", "1e400"},
    {48, 48, "png", "48", "48"},
}};

} // namespace

QString hostilePicturePostHtml(const QString& pictureHost, int pictureCount)
{
    QString html = QStringLiteral("<p>五百张图片：很高的、很宽的、普通的，还有尺寸写错的。</p>");
    for (int i = 0; i < pictureCount; ++i) {
        const PictureShape& shape = kShapes[std::size_t(i) % kShapes.size()];
        html += QStringLiteral("<p><img src=\"http://%1/gen/%2/p%3_w_%4_h_%5\"")
                    .arg(pictureHost, QLatin1String(shape.format))
                    .arg(i)
                    .arg(shape.width)
                    .arg(shape.height);
        if (shape.declaredWidth) {
            html += QStringLiteral(" width=\"%1\"").arg(QLatin1String(shape.declaredWidth));
        }
        if (shape.declaredHeight) {
            html += QStringLiteral(" height=\"%1\"").arg(QLatin1String(shape.declaredHeight));
        }
        html += QStringLiteral("></p>");
    }
    return html;
}
