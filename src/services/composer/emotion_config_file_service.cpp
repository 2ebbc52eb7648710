/*
 * Wraps the open-file dialog for one JSON file. The current path is normalized to find the
 * starting folder, and the chosen path takes the same route on its way out. Failures caught around
 * the dialog leave as EmotionConfigFileException, so callers can show the message directly.
 */
#include "services/composer/emotion_config_file_service.h"

#include "platform/file_picker.h"
#include "utils/text_rules.h"

#include <QFileInfo>

EmotionConfigFileService::EmotionConfigFileService(FilePicker& picker)
    : m_picker(picker)
{}

std::optional<QString> EmotionConfigFileService::normalizePath(const std::optional<QString>& path)
{
    if (!path) {
        return std::nullopt;
    }
    const QString text = text::trimmed(*path);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // A relative path is resolved against the working directory of the process; the file need not
    // exist.
    return QFileInfo(text).absoluteFilePath();
}

std::optional<QString>
EmotionConfigFileService::initialDirectory(const std::optional<QString>& currentPath)
{
    const std::optional<QString> path = normalizePath(currentPath);
    if (!path) {
        return std::nullopt;
    }
    // Works on the path text alone: "/home/u/emo.json" gives "/home/u".
    return text::trimOrAbsent(QFileInfo(*path).absolutePath());
}

QCoro::Task<std::optional<QString>>
EmotionConfigFileService::pickCustomConfigFile(std::optional<QString> currentPath)
{
    FilePickerFilter filter;
    filter.label = QStringLiteral("JSON");
    filter.extensions = {QStringLiteral("json")};
    filter.initialDirectory = initialDirectory(currentPath).value_or(QString());
    filter.acceptLabel = QStringLiteral("选择");
    std::optional<QString> chosen;
    try {
        auto picking = m_picker.pickFile(std::move(filter));
        chosen = co_await std::move(picking);
    } catch (const EmotionConfigFileException&) {
        throw;
    } catch (const UserFacingException& error) {
        // A blank message is replaced by the general one, so the user is not shown an empty error.
        throw EmotionConfigFileException(text::trimmed(error.message()).isEmpty()
                                             ? QStringLiteral("选择本地配置文件失败。")
                                             : error.message());
    } catch (const std::exception&) {
        throw EmotionConfigFileException(QStringLiteral("选择本地配置文件失败。"));
    }
    // A cancelled pick is none and stays none through normalizePath.
    co_return normalizePath(chosen);
}
