#pragma once

#include <QSizeF>
#include <QString>

#include <optional>

class HtmlNode;

// Addresses of the images in post HTML.

// The trimmed address, with "https:" put in front of a protocol-relative one ("//host/...");
// none when it is missing or blank.
std::optional<QString> normalizePostImageUrl(const QString& src);

// Whether a post may load an image from this address: http and https addresses with a host
// and "data:image/" URIs; "asset:" (program resources) and "file:" only with allowLocalSources,
// which only the composer's own previews set. Protocol-relative addresses count as https.
bool isAllowedPostImageSource(const QString& src, bool allowLocalSources);

// The address without its "x-oss-process" query parameters (any case, every occurrence),
// the other parameters kept in order and the query dropped when none remains; none when the
// address cannot be parsed or carries no such parameter.
std::optional<QString> stripAliyunImageProcessQuery(const QString& url);

// The address to save for an image shown from displayUrl: the first usable of its attributes
// "data-origin", "data-original", "data-original-src", "data-origin-src", "data-gif-src" and
// "data-actualsrc"; else displayUrl without its image-processing parameter; else displayUrl.
// Only addresses a post may load from (without local sources) are usable.
QString resolveSaveImageUrl(const HtmlNode& img, const QString& displayUrl);

// Sides that a post or an address may declare for an image; larger ones are not believed (they
// would reserve more space than any widget can have).
inline constexpr double kMaxDeclaredImageSide = 100'000;

// The size when both sides are positive, finite and at most kMaxDeclaredImageSide.
std::optional<QSizeF> plausibleImageSize(double width, double height);

// The size that an address spells as "w_<width>_h_<height>" in its path (after "_" or "/",
// optionally as "o_w_..."); none when it spells none or a size that is not plausible.
std::optional<QSizeF> intrinsicImageSizeFromUrl(const QString& url);
