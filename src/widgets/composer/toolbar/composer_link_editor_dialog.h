#pragma once

#include "models/composer/composer_link_type_codec.h"
#include "widgets/common/app_dialog.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class OutlinedTextField;
class QLabel;
class QPushButton;
class SegmentedButton;

// The answer of the link dialog: both texts trimmed and never empty.
struct ComposerLinkEditorResult {
    // The display text of a text link, or the title of a card link.
    QString text;
    QString href;
    ComposerLinkNodeType type = ComposerLinkNodeType::link;

    friend bool operator==(const ComposerLinkEditorResult&,
                           const ComposerLinkEditorResult&) = default;
};

struct ComposerLinkEditorOptions {
    // The types offered, in this order; the choice shows only when there is more than one.
    QList<ComposerLinkNodeType> allowedTypes{ComposerLinkNodeType::link,
                                             ComposerLinkNodeType::cardLink};
    QString title = QStringLiteral("插入链接");
};

// Asks for a link: a text and an address, and, where both types are allowed, whether it is a
// text link or a card link. The address is trimmed and read as https when it names no scheme;
// one with a scheme other than http, https or mailto is refused in the dialog. Nothing is
// fetched. Nothing when cancelled, dismissed or closed with its window.
QCoro::Task<std::optional<ComposerLinkEditorResult>>
showComposerLinkEditorDialog(QWidget* context, QString initialHref, QString initialText,
                             ComposerLinkNodeType initialType,
                             ComposerLinkEditorOptions options = {});

// The link dialog. "确定" is enabled only while both fields hold text after trimming; "取消",
// Esc and a click beside the card close it without an answer. The type starts as the initial
// type when it is allowed, else as the first allowed type.
//
// Object names: the dialog "composer-link-editor-dialog", its title "composer-link-title", the
// fields "composer-link-text-field" and "composer-link-href-field" (OutlinedTextField), the
// type choice "composer-link-type-segmented" with the segments "composer-link-type-link" and
// "composer-link-type-card-link", the caption "composer-link-type-caption", the message under
// the address "composer-link-href-error" (shown when "确定" met a refused scheme), the buttons
// "composer-link-cancel-button" and "composer-link-confirm-button".
class ComposerLinkEditorDialog final : public AppDialog {
    Q_OBJECT

public:
    ComposerLinkEditorDialog(const QString& initialHref, const QString& initialText,
                             ComposerLinkNodeType initialType,
                             const ComposerLinkEditorOptions& options, QWidget* parent = nullptr);

    ComposerLinkNodeType selectedType() const { return m_selectedType; }
    // Ignored for a type that is not offered.
    void setSelectedType(ComposerLinkNodeType type);
    // Set when "确定" closed the dialog.
    const std::optional<ComposerLinkEditorResult>& answer() const { return m_answer; }

    OutlinedTextField* textField() const { return m_textField; }
    OutlinedTextField* hrefField() const { return m_hrefField; }
    QPushButton* confirmButton() const { return m_confirm; }

    // Test seam: while set, showComposerLinkEditorDialog asks the hook instead of opening a
    // dialog.
    using AnswerHook = std::function<std::optional<ComposerLinkEditorResult>(
        const QString& initialHref, const QString& initialText, ComposerLinkNodeType initialType,
        const ComposerLinkEditorOptions& options)>;
    static void setAnswerHook(AnswerHook hook);
    static const AnswerHook& answerHook();

private:
    void applyStyle();
    void updateTextFieldLabels();
    void updateConfirm();
    void confirm();

    QList<ComposerLinkNodeType> m_allowedTypes;
    ComposerLinkNodeType m_selectedType;
    std::optional<ComposerLinkEditorResult> m_answer;
    QLabel* m_title = nullptr;
    QLabel* m_typeCaption = nullptr;
    OutlinedTextField* m_textField = nullptr;
    OutlinedTextField* m_hrefField = nullptr;
    QLabel* m_hrefError = nullptr;
    SegmentedButton* m_types = nullptr;
    QPushButton* m_confirm = nullptr;
};
