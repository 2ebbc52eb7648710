#pragma once

#include "viewModels/settings/advanced_settings_view_model.h"
#include "widgets/common/app_dialog.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>

#include <optional>

class OutlinedTextField;
class QCalendarWidget;

// The API version fragment: a text field filled with the current override, focused at once,
// "8.0.68" as placeholder while empty; "保存" gives the text as typed. Object names
// "api-version-dialog", "…-field", "…-cancel", "…-save".
class ApiVersionOverrideDialog final : public AppDialog {
    Q_OBJECT

public:
    ApiVersionOverrideDialog(const QString& current, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<QString>> ask(QWidget* context, QString current);

    OutlinedTextField* field() const { return m_field; }
    std::optional<QString> answer() const { return m_answer; }

private:
    OutlinedTextField* m_field;
    std::optional<QString> m_answer;
};

// The custom emotion catalogue file: "取消", "使用内置配置" or "选择文件". Object names
// "emotion-config-file-dialog", "…-cancel", "…-built-in", "…-choose".
class EmotionConfigFileActionDialog final : public AppDialog {
    Q_OBJECT

public:
    using Action = AdvancedSettingsViewModel::EmotionConfigFileAction;

    explicit EmotionConfigFileActionDialog(QWidget* parent = nullptr);

    static QCoro::Task<std::optional<Action>> ask(QWidget* context);

    std::optional<Action> answer() const { return m_answer; }

private:
    std::optional<Action> m_answer;
};

// A day between two days in a calendar in the Chinese locale, the last one preselected;
// "确定" gives the selected day. Object names "day-picker-dialog", "…-calendar", "…-cancel",
// "…-confirm".
class DayPickerDialog final : public AppDialog {
    Q_OBJECT

public:
    DayPickerDialog(QDate first, QDate last, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<QDate>> ask(QWidget* context, QDate first, QDate last);

    QCalendarWidget* calendar() const { return m_calendar; }
    std::optional<QDate> answer() const { return m_answer; }

private:
    QCalendarWidget* m_calendar;
    std::optional<QDate> m_answer;
};
