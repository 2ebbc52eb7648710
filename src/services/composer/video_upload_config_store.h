#pragma once

#include "models/composer/video_upload_config.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class SecureStore;

// Keeps the video channel configuration, signing value included, in the secure store under
// "video_upload.config.v1" as {"version": 1, "config": ...}. Only version 1 is read.
class VideoUploadConfigStore {
public:
    static inline const QString storageKey = QStringLiteral("video_upload.config.v1");
    static constexpr int version = 1;

    // The store is the program's secure store (the one of the login cookies); without one the
    // platform's store is opened on first use and kept.
    explicit VideoUploadConfigStore(std::shared_ptr<SecureStore> store = {});

    // The stored configuration, or none for no text, a broken or foreign text, or a store that
    // cannot be read; never fails.
    QCoro::Task<std::optional<VideoUploadConfig>> load();
    // Replaces the stored text; a store failure reaches the caller.
    QCoro::Task<> save(VideoUploadConfig config);

    // The configuration of a stored text, or none.
    static std::optional<VideoUploadConfig> readStoredText(const QString& text);
    static QString storedText(const VideoUploadConfig& config);

private:
    SecureStore& store();

    std::shared_ptr<SecureStore> m_store;
};
