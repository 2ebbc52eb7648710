#pragma once

#include <QString>
#include <QUrl>

#include <optional>

enum class SavedMediaType { image, video };

// How a saved image or video gets its download address and its file name. Pure rules; the
// service that downloads and writes lives in media_save_service.h.
namespace mediaSaveService {

// From the last dot of the name to its end, dot and case kept, when that dot is neither the
// first nor the last character.
std::optional<QString> extractExtension(const QString& name);

// The extensions of the known image and video types (compared without case). A saved file
// always ends in one of them, whatever the address says.
bool isAllowedMediaExtension(const QString& extension);

// The extension of a known media content type (parameters and case ignored).
std::optional<QString> fileExtensionForMimeType(const QString& contentType);

// The last path segment, percent-decoded and trimmed, when it is not empty and has an
// extension.
std::optional<QString> resolveOriginalFileName(const QUrl& address);

// The name's extension when it is an allowed one, else the content type's, else ".mp4" for a
// video and ".jpg" for an image.
QString resolveFileExtension(const QString& contentType, const std::optional<QString>& name,
                             SavedMediaType type);

// A name the Windows file system takes as an ordinary file: characters it refuses and control
// characters, trailing dots and spaces, and device names (CON, NUL, COM1, ...) become "_".
// Nothing left, "." or ".." gives nowMs + extension; a name without an extension gets it, and
// one whose extension is not allowed gets it in place of its own.
QString sanitizeFileName(const QString& name, const QString& extension, qint64 nowMs);

// True for the names Windows keeps for devices, case and trailing spaces ignored.
bool isWindowsDeviceName(const QString& stem);

// The name for the given attempt: the name itself first, then stem_1.ext, stem_2.ext, ...
QString uniqueFileCandidate(const QString& name, int attempt);

// Where ".gif" ends in the text (case ignored) when what follows it is not a letter or digit;
// ".gifv" and ".gif2" do not count, ".gif!thumb" and ".gif" at the end do.
std::optional<qsizetype> gifExtensionEndIndex(const QString& text);
// The decoded path has a GIF ending somewhere.
bool looksLikeGifImage(const QUrl& address);
// The decoded path ends in ".gif".
bool isGifImageUri(const QUrl& address);

// The address to download: for a GIF-looking image the full animation rather than a preview
// (link decorations cut, else image-processing parameters dropped); anything else unchanged.
QUrl resolveDownloadUri(const QUrl& address, SavedMediaType type);
std::optional<QUrl> stripGifLinkDecorations(const QUrl& address);
std::optional<QUrl> stripGifPreviewTransformQuery(const QUrl& address);
bool containsWebpTransformMarker(const QString& text);
// Scheme, authority and the decoded path (encoded again), without query and fragment.
std::optional<QUrl> rebuildUriWithoutQueryOrFragment(const QUrl& address,
                                                     const QString& decodedPath);

} // namespace mediaSaveService
