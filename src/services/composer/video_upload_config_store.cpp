/*
 * Keeps the video configuration as one JSON text in the secure store, wrapped with a version
 * number. save() builds the text with storedText() and lets errors through; load() reads it back
 * through readStoredText() and turns a failed read into an empty result. Both reach the store
 * through store(), which opens it when first needed.
 */
#include "services/composer/video_upload_config_store.h"

#include "platform/secure_store.h"

#include <QDebug>

VideoUploadConfigStore::VideoUploadConfigStore(std::shared_ptr<SecureStore> store)
    : m_store(std::move(store))
{}

SecureStore& VideoUploadConfigStore::store()
{
    if (!m_store) {
        m_store = SecureStore::createDefault();
    }
    return *m_store;
}

std::optional<VideoUploadConfig> VideoUploadConfigStore::readStoredText(const QString& text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const Json stored = json::tryParse(text.toUtf8());
    if (stored.is_discarded() || !stored.is_object()) {
        return std::nullopt;
    }
    // Checked before the configuration is parsed, so a text of another version counts as nothing
    // stored.
    if (videoUploadConfigJson::readInteger(json::member(stored, "version")) != version) {
        return std::nullopt;
    }
    return VideoUploadConfig::fromJson(json::member(stored, "config"));
}

QString VideoUploadConfigStore::storedText(const VideoUploadConfig& config)
{
    Json stored = Json::object();
    stored["version"] = version;
    stored["config"] = config.toJson();
    return json::dumpToString(stored);
}

QCoro::Task<std::optional<VideoUploadConfig>> VideoUploadConfigStore::load()
{
    std::optional<QString> text;
    try {
        // Opening the store sits inside the try too, so a failure there also ends as nothing
        // stored.
        auto reading = store().read(storageKey);
        text = co_await std::move(reading);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Failed to read the stored video upload configuration:"
                             << error.what();
        co_return std::nullopt;
    }
    co_return readStoredText(text.value_or(QString()));
}

QCoro::Task<> VideoUploadConfigStore::save(VideoUploadConfig config)
{
    auto writing = store().write(storageKey, storedText(config));
    co_await std::move(writing);
}
