#pragma once

#include "platform/file_picker.h"

#include <QList>

#include <stdexcept>

// Answers the file pickers from a script instead of a dialog: each pick takes the next answer
// (a path, or none for a cancel); with none left, or with failToOpen set, the picker fails as
// one that cannot open.
class ScriptedFilePicker final : public FilePicker {
public:
    QList<std::optional<QString>> answers;
    bool failToOpen = false;
    // The filter of every pick, in order.
    QList<FilePickerFilter> asked;

    QCoro::Task<std::optional<QString>> pickFile(FilePickerFilter filter) override
    {
        asked.append(filter);
        if (failToOpen || answers.isEmpty()) {
            throw std::runtime_error("the scripted picker cannot open");
        }
        co_return answers.takeFirst();
    }
};
