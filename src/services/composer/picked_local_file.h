#pragma once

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

} // namespace pickedLocalFile
