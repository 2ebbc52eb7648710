/*
 * Decides which image addresses a post may load, which address to save for a shown image, and what
 * size an address declares. An address is trimmed and, where needed, given a scheme before the
 * source check judges it. The save lookup sends its candidates through both steps and falls back
 * to the displayed address, freed of its processing parameter. Sizes read from an address pass the
 * same plausibility limit that callers can apply to other declared sizes.
 */
#include "models/post/post_image_urls.h"

#include "utils/html/html_node.h"
#include "utils/text_rules.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <cmath>

namespace {

// A query component as a form encodes it: "+" stands for a space.
QString decodeQueryComponent(QStringView component)
{
    // Plus signs are replaced before percent-decoding, so that an encoded plus survives: "a+b%2Bc"
    // becomes "a b+c".
    QByteArray bytes = component.toUtf8();
    bytes.replace('+', ' ');
    return QUrl::fromPercentEncoding(bytes);
}

QString encodeQueryComponent(const QString& component)
{
    QByteArray encoded = QUrl::toPercentEncoding(component);
    // A literal plus has already become "%2B" at this point, so a "+" in the result can stand just
    // for a space.
    encoded.replace("%20", "+");
    return QString::fromLatin1(encoded);
}

const QRegularExpression& imageSizeInUrlPattern()
{
    // The height must be followed by "_" or by the end of the address: "/o_w_640_h_480_x" matches,
    // while "/w_640_h_480.png" does not.
    static const QRegularExpression pattern(QStringLiteral("[_/](?:o_)?w_(\\d+)_h_(\\d+)(?:_|\\z)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

std::optional<double> positiveLength(const QString& digits)
{
    bool ok = false;
    const double value = digits.toDouble(&ok);
    // Refuses a zero as well as a run of digits too large for a double.
    if (!ok || !std::isfinite(value) || value <= 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<QString> normalizePostImageUrl(const QString& src)
{
    const QString value = text::trimmed(src);
    if (value.isEmpty()) {
        return std::nullopt;
    }
    if (value.startsWith(QStringLiteral("//"))) {
        return QStringLiteral("https:") + value;
    }
    return value;
}

bool isAllowedPostImageSource(const QString& src, bool allowLocalSources)
{
    const std::optional<QString> value = normalizePostImageUrl(src);
    if (!value) {
        return false;
    }
    if (value->startsWith(QStringLiteral("data:image/"), Qt::CaseInsensitive)) {
        return true;
    }
    if (allowLocalSources && (value->startsWith(QStringLiteral("asset:"), Qt::CaseInsensitive) ||
                              value->startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))) {
        return true;
    }
    // A cheap test ahead of the URL parser, which also turns away relative addresses. Something
    // like "httpx:" gets past it and fails the exact scheme comparison below.
    if (!value->startsWith(QStringLiteral("http"), Qt::CaseInsensitive)) {
        return false;
    }
    const QUrl url(*value);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

std::optional<QString> stripAliyunImageProcessQuery(const QString& url)
{
    if (!QUrl(url).isValid()) {
        return std::nullopt;
    }
    const qsizetype question = url.indexOf(QLatin1Char('?'));
    const qsizetype hash = url.indexOf(QLatin1Char('#'));
    // A "?" behind the "#" belongs to the fragment and starts no query.
    if (question < 0 || (hash >= 0 && hash < question)) {
        return std::nullopt;
    }
    const qsizetype queryEnd = hash < 0 ? url.size() : hash;
    const QStringView query = QStringView(url).sliced(question + 1, queryEnd - question - 1);

    QStringList kept;
    bool dropped = false;
    for (const QStringView parameter : query.tokenize(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = parameter.indexOf(QLatin1Char('='));
        const QString name = decodeQueryComponent(equals < 0 ? parameter : parameter.first(equals));
        if (name.toLower() == u"x-oss-process") {
            dropped = true;
            continue;
        }
        const QString value =
            equals < 0 ? QString() : decodeQueryComponent(parameter.sliced(equals + 1));
        // Kept parameters are decoded and encoded again, so their spelling can change: a bare "a"
        // comes out as "a=".
        kept.append(encodeQueryComponent(name) + QLatin1Char('=') + encodeQueryComponent(value));
    }
    // With nothing dropped, the re-encoded list is discarded and the caller keeps the address as
    // it was written.
    if (!dropped) {
        return std::nullopt;
    }
    // Path and fragment are copied as text: "p.jpg?a=1&x-oss-process=s&b=2#f" becomes
    // "p.jpg?a=1&b=2#f".
    QString result = url.first(question);
    if (!kept.isEmpty()) {
        result += QLatin1Char('?') + kept.join(QLatin1Char('&'));
    }
    if (hash >= 0) {
        result += QStringView(url).sliced(hash);
    }
    return result;
}

QString resolveSaveImageUrl(const HtmlNode& img, const QString& displayUrl)
{
    static const char16_t* const originalAttributes[] = {
        u"data-origin",     u"data-original", u"data-original-src",
        u"data-origin-src", u"data-gif-src",  u"data-actualsrc",
    };
    for (const char16_t* name : originalAttributes) {
        const std::optional<QString> candidate = normalizePostImageUrl(img.attribute(name));
        if (candidate && isAllowedPostImageSource(*candidate, false)) {
            return *candidate;
        }
    }
    // The displayed address is not checked here; prepareImageGallery has tested it before the
    // call.
    return stripAliyunImageProcessQuery(displayUrl).value_or(displayUrl);
}

std::optional<QSizeF> plausibleImageSize(double width, double height)
{
    const auto plausible = [](double side) {
        return std::isfinite(side) && side > 0 && side <= kMaxDeclaredImageSide;
    };
    if (!plausible(width) || !plausible(height)) {
        return std::nullopt;
    }
    return QSizeF(width, height);
}

std::optional<QSizeF> intrinsicImageSizeFromUrl(const QString& url)
{
    // Looks at the first match alone; if its size is refused, a later pair in the address is not
    // tried.
    const QRegularExpressionMatch match = imageSizeInUrlPattern().match(text::trimmed(url));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const std::optional<double> width = positiveLength(match.captured(1));
    const std::optional<double> height = positiveLength(match.captured(2));
    if (!width || !height) {
        return std::nullopt;
    }
    return plausibleImageSize(*width, *height);
}
