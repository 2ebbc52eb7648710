#pragma once

#include "platform/file_picker.h"

#include <QPointer>
#include <QWidget>

#include <functional>

// The desktop's open-file dialog for one existing file. It opens window-modal over the window
// it is given (else the active window) and is awaited, never run in an event loop of its own. A
// dialog that goes with its window counts as cancelled.
class FileDialogPicker final : public FilePicker {
public:
    // Answers the window to open over; none for the active window.
    using WindowSource = std::function<QWidget*()>;

    explicit FileDialogPicker(WindowSource window = {});

    QCoro::Task<std::optional<QString>> pickFile(FilePickerFilter filter) override;

    // The dialog's filter line: "Images (*.jpg *.png)".
    static QString nameFilter(const FilePickerFilter& filter);

private:
    WindowSource m_window;
};
