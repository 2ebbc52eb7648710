#pragma once

#include "widgets/common/app_dialog.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class OutlinedTextField;

// Asks for a save folder: a note, a text field holding the current path and focused at once,
// and the buttons "取消" (no answer), "使用默认" ("") and "保存" (the text as typed). The path is
// not checked here. Object names: "media-save-directory-dialog", "…-field", "…-cancel",
// "…-default", "…-save".
class MediaSaveDirectoryDialog final : public AppDialog {
    Q_OBJECT

public:
    MediaSaveDirectoryDialog(const QString& title, const QString& initialPath,
                             QWidget* parent = nullptr);

    // Opens the dialog over the context's window.
    static QCoro::Task<std::optional<QString>> ask(QWidget* context, QString title,
                                                   QString initialPath);

    OutlinedTextField* field() const { return m_field; }
    // Set when the dialog closed through "使用默认" or "保存".
    std::optional<QString> answer() const { return m_answer; }

private:
    void finishWith(const QString& answer);

    OutlinedTextField* m_field;
    std::optional<QString> m_answer;
};
