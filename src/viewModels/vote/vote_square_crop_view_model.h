#pragma once

#include "models/composer/picked_composer_image.h"
#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QRect>
#include <QString>

#include <optional>

class ComposerLocalFiles;

// The state of the square crop of one poll picture: the picture read and decoded off the UI
// thread (whole, for the output, and a smaller copy to show), the busy flag of the confirm and
// its error text. Confirm turns the picture by the given quarter turns, cuts the square out of
// the whole picture, encodes it as PNG and writes it to a new crop file, all off the UI thread.
//
// A picture path that is blank or an address is not supported; a local path is opened only as
// the composer's local-file rule allows (a share named by restored content is refused), and
// refusals, missing files and broken pictures all count as a failed load.
class VoteSquareCropViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    enum class LoadState { loading, ready, unsupported, failed };

    static inline const QString cropFailedMessage = QStringLiteral("裁剪失败，请重试。");
    // The longer side of the copy that is shown.
    static constexpr int previewSide = 2048;
    // The largest picture file read.
    static constexpr qint64 maxFileBytes = 64LL * 1024 * 1024;

    // cropFolder: where crop files go; none for the program's own folder.
    VoteSquareCropViewModel(PickedComposerImage picked, std::optional<QString> cropFolder,
                            const ComposerLocalFiles& files, QObject* parent = nullptr);
    VoteSquareCropViewModel(PickedComposerImage picked, std::optional<QString> cropFolder = {},
                            QObject* parent = nullptr);

    const PickedComposerImage& picked() const { return m_picked; }
    LoadState loadState() const { return m_loadState; }
    // The size of the whole picture, upright; empty until it is ready.
    QSize imageSize() const { return m_image.size(); }
    // The copy to show (at most previewSide on its longer side).
    const QImage& previewImage() const { return m_preview; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString>& errorText() const { return m_errorText; }

    // Starts reading the picture; once.
    void load();

    // The selection is in pixels of the picture turned by quarterTurns (clockwise, any
    // integer). Nothing while busy or before the picture is ready; the crop file's image on
    // success; none with the error text on failure.
    QCoro::Task<std::optional<PickedComposerImage>> confirm(QRect selection, int quarterTurns);

    // The picture turned by quarter turns (clockwise) and cut to the selection, which is kept
    // inside the turned picture. Null when nothing of it is left.
    static QImage renderSquare(const QImage& source, int quarterTurns, const QRect& selection);
    // PNG bytes of the picture; empty when it cannot be encoded.
    static QByteArray encodePng(const QImage& image);

private:
    PickedComposerImage m_picked;
    std::optional<QString> m_cropFolder;
    const ComposerLocalFiles& m_files;
    LoadState m_loadState = LoadState::loading;
    bool m_loadStarted = false;
    QImage m_image;
    QImage m_preview;
    bool m_busy = false;
    std::optional<QString> m_errorText;
};
