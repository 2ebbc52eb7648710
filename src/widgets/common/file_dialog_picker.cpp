/*
 * Lets a coroutine ask for one file: pickFile() opens the dialog without blocking, suspends in
 * DialogFinishWaiter until it ends, and returns the chosen path or nothing. The dialog is held in
 * a QPointer because its parent window can delete it during the wait.
 */
#include "widgets/common/file_dialog_picker.h"

#include "widgets/common/dialog_finish_waiter.h"

#include <QApplication>
#include <QFileDialog>

FileDialogPicker::FileDialogPicker(WindowSource window)
    : m_window(std::move(window))
{}

QString FileDialogPicker::nameFilter(const FilePickerFilter& filter)
{
    QStringList patterns;
    patterns.reserve(filter.extensions.size());
    for (const QString& extension : filter.extensions) {
        // Extensions are expected without their dot: "jpg" becomes "*.jpg".
        patterns.append(QStringLiteral("*.") + extension);
    }
    return filter.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QCoro::Task<std::optional<QString>> FileDialogPicker::pickFile(FilePickerFilter filter)
{
    QWidget* window = m_window ? m_window() : nullptr;
    if (!window) {
        window = QApplication::activeWindow();
    }
    QPointer<QFileDialog> dialog = new QFileDialog(window ? window->window() : nullptr);
    dialog->setObjectName(QStringLiteral("file-picker-dialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(nameFilter(filter));
    if (!filter.initialDirectory.isEmpty()) {
        dialog->setDirectory(filter.initialDirectory);
    }
    if (!filter.acceptLabel.isEmpty()) {
        dialog->setLabelText(QFileDialog::Accept, filter.acceptLabel);
    }
    dialog->open();
    const std::optional<int> result = co_await DialogFinishWaiter::wait(dialog.data());
    // The dialog was deleted during the wait, so there is nothing left to read or delete.
    if (!dialog) {
        co_return std::nullopt;
    }
    const QStringList files = dialog->selectedFiles();
    // Accepted and cancelled dialogs both go here; the selection has already been copied out.
    dialog->deleteLater();
    if (!result || *result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty()) {
        co_return std::nullopt;
    }
    co_return files.first();
}
