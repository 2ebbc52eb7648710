#pragma once

#include "platform/file_picker.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// What the device pickers tell about a chosen file.
namespace pickedLocalFile {

// The name shown to the user: the last part of the path, with either kind of separator.
QString displayName(const QString& path);

// The file's length in bytes, read off the UI thread (the file may sit on a slow network
// share); none when it cannot be read.
QCoro::Task<std::optional<qint64>> readSize(QString path);

struct Chosen {
    QString path;
    std::optional<qint64> size;
};

// One pick through the file picker: the chosen path is remembered as picked by the user (so
// the composer may open it) and its size read; none when the user cancels.
QCoro::Task<std::optional<Chosen>> pick(FilePicker& picker, FilePickerFilter filter);

} // namespace pickedLocalFile
