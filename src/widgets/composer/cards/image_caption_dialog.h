#pragma once

#include "widgets/common/app_dialog.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Asks for an image's caption. The answer is the text exactly as typed (spaces and line breaks
// kept, an empty text included); nothing when "取消", Esc or a click beside the card closed it,
// or when the dialog went with its window.
QCoro::Task<std::optional<QString>> showImageCaptionDialog(QWidget* context,
                                                           QString initialCaption);

// The caption dialog "图片说明": a multi-line field with the hint "可选：补一句图片说明", at
// least two lines high and growing with its text (scrolling past ten lines), with no length
// limit; the text button "取消" and the filled button "保存".
//
// Object names: the dialog "composer-image-caption-dialog", its field
// "composer-image-caption-field", the buttons "composer-image-caption-cancel-button" and
// "composer-image-caption-save-button".
class ImageCaptionDialog final : public AppDialog {
    Q_OBJECT

public:
    explicit ImageCaptionDialog(const QString& initialCaption, QWidget* parent = nullptr);

    QPlainTextEdit* field() const { return m_field; }
    // Set when "保存" closed the dialog.
    const std::optional<QString>& answer() const { return m_answer; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyStyle();
    void fitFieldToText();
    void save();

    QLabel* m_title = nullptr;
    QPlainTextEdit* m_field = nullptr;
    std::optional<QString> m_answer;
};
