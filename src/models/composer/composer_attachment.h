#pragma once

#include <QString>

#include <chrono>
#include <optional>

enum class ComposerAttachmentType { image, video };

enum class ComposerUploadState { pending, uploading, uploaded, failed };

// A picked or uploaded medium of a composer. Image and video embeds name it by its id.
struct ComposerAttachment {
    QString id;
    ComposerAttachmentType type = ComposerAttachmentType::image;
    ComposerUploadState uploadState = ComposerUploadState::pending;
    QString label;
    std::optional<QString> localPath;
    std::optional<QString> remoteUrl;
    std::optional<QString> signedRemoteUrl;
    std::optional<QString> thumbnailUrl;
    std::optional<std::chrono::milliseconds> duration;
    std::optional<qint64> bytes;
    double progress = 0;
    std::optional<QString> errorMessage;

    // Every field but the id and the type; none keeps a field, so nothing can be cleared here:
    // a caller that must clear one builds a new record.
    struct CopyWith {
        std::optional<ComposerUploadState> uploadState;
        std::optional<QString> label;
        std::optional<QString> localPath;
        std::optional<QString> remoteUrl;
        std::optional<QString> signedRemoteUrl;
        std::optional<QString> thumbnailUrl;
        std::optional<std::chrono::milliseconds> duration;
        std::optional<qint64> bytes;
        std::optional<double> progress;
        std::optional<QString> errorMessage;
    };
    ComposerAttachment copyWith(const CopyWith& changes) const;

    friend bool operator==(const ComposerAttachment&, const ComposerAttachment&) = default;
};
