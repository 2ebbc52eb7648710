#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// One kind of file the user may choose: a name shown in the picker and the extensions, without
// the dot, that it lets through; and how the dialog opens.
struct FilePickerFilter {
    QString label;
    QStringList extensions;
    // The folder the dialog opens in; empty for the platform's choice.
    QString initialDirectory;
    // The confirm button's text; empty for the platform's.
    QString acceptLabel;
};

// The program's way to the platform's open-file dialog. The implementation for the desktop
// lives with the screens; tests use a scripted one.
class FilePicker {
public:
    virtual ~FilePicker() = default;

    // Lets the user choose one local file; its full path, or none when the user cancelled.
    // A picker that cannot open fails with its own error.
    virtual QCoro::Task<std::optional<QString>> pickFile(FilePickerFilter filter) = 0;
};
