#pragma once

#include "widgets/common/app_dialog.h"

#include <QCoro/QCoroTask>

class QCheckBox;
class QLabel;
class QPushButton;

// Warns that the formats of the toolbar's expanded panel may not show in the forum's official
// clients and web site. True when "知道了" closed it with "不再显示" ticked; false for "知道了"
// without the tick, a click beside the card, Esc, or the dialog going with its window.
QCoro::Task<bool> showUnsupportedFormatWarningDialog(QWidget* context);

// The dialog "非兼容格式提示": the warning, the checkbox "不再显示" (unticked at opening) and
// the one action "知道了".
//
// Object names: the dialog "composer_unsupported_format_warning_dialog", the checkbox
// "composer_unsupported_format_warning_do_not_show", the button
// "composer_unsupported_format_warning_confirm_button".
class UnsupportedFormatWarningDialog final : public AppDialog {
    Q_OBJECT

public:
    explicit UnsupportedFormatWarningDialog(QWidget* parent = nullptr);

    QCheckBox* doNotShowBox() const { return m_doNotShow; }
    QPushButton* confirmButton() const { return m_confirm; }
    // Set when "知道了" closed the dialog: whether "不再显示" was ticked.
    const std::optional<bool>& answer() const { return m_answer; }

private:
    void applyStyle();

    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QCheckBox* m_doNotShow = nullptr;
    QPushButton* m_confirm = nullptr;
    std::optional<bool> m_answer;
};
