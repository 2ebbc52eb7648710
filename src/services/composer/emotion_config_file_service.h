#pragma once

#include "utils/user_facing_exception.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class FilePicker;

// Choosing a custom catalogue file failed; the message is meant for the user.
class EmotionConfigFileException : public UserFacingException {
public:
    using UserFacingException::UserFacingException;
};

// Lets the user choose a custom emotion catalogue file with the open-file dialog: JSON files
// only, confirmed with "选择", opened in the folder of the current file.
class EmotionConfigFileService {
public:
    // The picker stays with its owner, which keeps it alive as long as the service.
    explicit EmotionConfigFileService(FilePicker& picker);

    // The absolute path of the chosen file, or none when the user cancelled. Throws
    // EmotionConfigFileException.
    QCoro::Task<std::optional<QString>> pickCustomConfigFile(std::optional<QString> currentPath);

    // The folder of the current file, or none: trimmed, made absolute, its parent.
    static std::optional<QString> initialDirectory(const std::optional<QString>& currentPath);
    // Trimmed and made absolute; blank gives none.
    static std::optional<QString> normalizePath(const std::optional<QString>& path);

private:
    FilePicker& m_picker;
};
