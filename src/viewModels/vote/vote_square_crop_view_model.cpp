/*
 * Loads a picked picture for cropping and turns the chosen square into a PNG file. Reading and
 * decoding, and later cutting, encoding and writing, run on worker threads in free functions that
 * touch no members; their results come back as plain structs and are applied after a check that
 * the view model still exists. load has to reach the ready state before confirm does anything, and
 * m_busy lets one confirm run at a time.
 */
#include "viewModels/vote/vote_square_crop_view_model.h"

#include "platform/composer_local_files.h"
#include "services/media/image_decoder.h"
#include "services/vote/vote_crop_temp_file_service.h"
#include "utils/atomic_file.h"
#include "utils/detach.h"
#include "utils/text_rules.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QFile>
#include <QPointer>
#include <QTransform>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace {

struct CropPictureRead {
    QImage image;
    QImage preview;
};

// Each failure, whether opening, size or decoding, gives a null image, which load reports as
// failed.
CropPictureRead readCropPicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > VoteSquareCropViewModel::maxFileBytes) {
        return {};
    }
    // Asks for one byte more than allowed, so a file that grew after the size check, or reported
    // too small a size, is still noticed. A file of exactly maxFileBytes passes.
    const QByteArray bytes = file.read(VoteSquareCropViewModel::maxFileBytes + 1);
    if (bytes.size() > VoteSquareCropViewModel::maxFileBytes) {
        return {};
    }
    ImageDecodeLimits limits;
    // The crop is cut from the whole picture, up to the largest one read at all.
    limits.maxDecodedPixels = limits.maxDeclaredPixels;
    const ImageLoadResult decoded = decodeImageBytes(bytes, limits);
    if (!decoded.image || decoded.image->image.isNull()) {
        return {};
    }
    CropPictureRead read;
    read.image = decoded.image->image;
    // With a ratio of 1 the logical size equals the pixel count, whatever the file's metadata
    // said.
    read.image.setDevicePixelRatio(1);
    const int side = VoteSquareCropViewModel::previewSide;
    // Shrinks only: with a side of P, a picture of 2P × P becomes P × P/2, and a smaller one
    // shares its data with the full image.
    read.preview =
        read.image.width() > side || read.image.height() > side
            ? read.image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : read.image;
    return read;
}

struct CropFileWrite {
    QString path;
    qint64 bytes = 0;
    bool ok = false;
};

// Runs on a worker thread. Errors are logged here and end as a result with ok false, so confirm
// has a single failure path that also clears m_busy.
CropFileWrite writeCropFile(const QImage& source, int quarterTurns, const QRect& selection,
                            const std::optional<QString>& folder)
{
    try {
        QImage square = VoteSquareCropViewModel::renderSquare(source, quarterTurns, selection);
        const QByteArray png = VoteSquareCropViewModel::encodePng(square);
        // Frees the pixels before the file is written; only the encoded bytes are needed from here
        // on.
        square = QImage();
        if (png.isEmpty()) {
            qWarning().noquote()
                << "Failed to crop a poll picture: Failed to encode cropped image.";
            return {};
        }
        const QString path = folder ? VoteCropTempFileService::createTempCropFile(*folder)
                                    : VoteCropTempFileService::createTempCropFile();
        if (const QString failure = atomic_file::write(path, png); !failure.isEmpty()) {
            qWarning().noquote() << "Failed to write a cropped poll picture:" << failure;
            return {};
        }
        return {path, png.size(), true};
    } catch (const std::exception& error) {
        qWarning().noquote() << "Failed to crop a poll picture:" << error.what();
        return {};
    }
}

} // namespace

VoteSquareCropViewModel::VoteSquareCropViewModel(PickedComposerImage picked,
                                                 std::optional<QString> cropFolder,
                                                 const ComposerLocalFiles& files, QObject* parent)
    : ChangeNotifier(parent)
    , m_picked(std::move(picked))
    , m_cropFolder(std::move(cropFolder))
    , m_files(files)
{}

VoteSquareCropViewModel::VoteSquareCropViewModel(PickedComposerImage picked,
                                                 std::optional<QString> cropFolder, QObject* parent)
    : VoteSquareCropViewModel(std::move(picked), std::move(cropFolder), composerLocalFiles(),
                              parent)
{}

void VoteSquareCropViewModel::load()
{
    if (m_loadStarted) {
        return;
    }
    // Never reset, so a picture that failed to load is not tried again by the same view model.
    m_loadStarted = true;
    const QString source = text::trimmed(m_picked.path);
    const QString scheme = QUrl(source).scheme().toLower();
    // Web addresses and inline data are told apart from a local file that cannot be read: they end
    // as unsupported, not failed.
    if (source.isEmpty() || scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("data") || scheme == QLatin1String("blob")) {
        m_loadState = LoadState::unsupported;
        notifyListeners();
        return;
    }
    const std::optional<QString> path = m_files.openablePath(source);
    if (!path) {
        m_loadState = LoadState::failed;
        notifyListeners();
        return;
    }
    const QPointer<VoteSquareCropViewModel> self(this);
    // The guard and the path are parameters, not captures: parameters live in the coroutine frame,
    // while captures would go away with the lambda when load returns.
    auto reading = [](QPointer<VoteSquareCropViewModel> guard, QString file) -> QCoro::Task<> {
        QFuture<CropPictureRead> future = QtConcurrent::run(readCropPicture, file);
        const CropPictureRead read = co_await future;
        if (!guard || guard->isDisposed()) {
            co_return;
        }
        guard->m_image = read.image;
        guard->m_preview = read.preview;
        guard->m_loadState = read.image.isNull() ? LoadState::failed : LoadState::ready;
        guard->notifyListeners();
    };
    detach(reading(self, *path), this, QStringLiteral("read a poll picture to crop"));
}

QCoro::Task<std::optional<PickedComposerImage>> VoteSquareCropViewModel::confirm(QRect selection,
                                                                                 int quarterTurns)
{
    if (m_busy || m_loadState != LoadState::ready) {
        co_return std::nullopt;
    }
    // Set before the wait, so a second confirm in the meantime returns nothing instead of writing
    // another file.
    m_busy = true;
    m_errorText.reset();
    notifyListeners();
    const QPointer<VoteSquareCropViewModel> self(this);
    // Resolved before the wait because the clean-up below may run when the members no longer
    // exist.
    const QString folder = m_cropFolder.value_or(VoteCropTempFileService::cropFolder());
    // QImage is implicitly shared, so the worker gets its own handle without a copy of the pixels.
    QFuture<CropFileWrite> future =
        QtConcurrent::run(writeCropFile, m_image, quarterTurns, selection, m_cropFolder);
    const CropFileWrite written = co_await future;
    if (!self || self->isDisposed()) {
        // Nobody takes the crop any more: it is deleted now rather than left to the sweep.
        if (written.ok) {
            detach(VoteCropTempFileService::deleteFiles(folder, {written.path}), nullptr,
                   QStringLiteral("delete an unused poll picture crop"));
        }
        co_return std::nullopt;
    }
    m_busy = false;
    if (!written.ok) {
        m_errorText = cropFailedMessage;
        notifyListeners();
        co_return std::nullopt;
    }
    notifyListeners();
    co_return PickedComposerImage{
        written.path, VoteCropTempFileService::croppedImageName(m_picked.name), written.bytes};
}

QImage VoteSquareCropViewModel::renderSquare(const QImage& source, int quarterTurns,
                                             const QRect& selection)
{
    // Brings any count into 0 to 3, negative ones included: -1 becomes 3 and 5 becomes 1.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    const QSize turnedSize = turns % 2 == 0 ? source.size() : source.size().transposed();
    // The selection is in coordinates of the turned picture, so it is clipped against the turned
    // size.
    const QRect kept = selection & QRect(QPoint(0, 0), turnedSize);
    if (kept.isEmpty() || source.isNull()) {
        return {};
    }
    if (turns == 0) {
        return source.copy(kept);
    }
    // Only the part that is kept is cut from the picture and turned, not the whole picture.
    const QTransform turn = QTransform().rotate(90.0 * turns);
    // A bare rotation about the origin would give negative coordinates; trueMatrix adds the shift
    // that puts the turned picture back at (0, 0).
    const QTransform toTurned = QImage::trueMatrix(turn, source.width(), source.height());
    // Maps the kept part back to the unturned picture. For 400 × 300 turned once, the 100 × 100
    // square at (0, 0) comes from (0, 200).
    const QRect fromSource = toTurned.inverted().mapRect(QRectF(kept)).toAlignedRect();
    return source.copy(fromSource).transformed(turn);
}

QByteArray VoteSquareCropViewModel::encodePng(const QImage& image)
{
    QByteArray bytes;
    if (image.isNull()) {
        return bytes;
    }
    QBuffer buffer(&bytes);
    // On failure an empty array is returned, not the bytes written so far, as writeCropFile takes
    // empty to mean failed.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        return {};
    }
    return bytes;
}
