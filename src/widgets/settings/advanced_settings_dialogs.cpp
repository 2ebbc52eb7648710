/*
 * Three settings dialogs that each ask one question and return the answer from an awaitable ask().
 * A confirming button stores the answer in m_answer and then accepts; cancelling rejects and
 * stores nothing. askDialog opens the dialog, waits for it to close, reads the answer only after
 * an accept and disposes of the dialog. The order of storing before accepting matters, because
 * accepting is what ends the wait. The dialogs only report a choice and apply no setting
 * themselves.
 */
#include "widgets/settings/advanced_settings_dialogs.h"

#include "network/api_config.h"
#include "theme/button_variant.h"
#include "widgets/common/dialog_finish_waiter.h"
#include "widgets/common/outlined_text_field.h"
#include "widgets/settings/settings_dialog_frame.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The button is made without a parent; the dialogs hand theirs to addButtons.
QPushButton* dialogButton(const QString& text, const QString& name, ButtonVariant variant)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    setButtonVariant(button, variant);
    return button;
}

// Opens the dialog and gives its answer once it has closed with one.
template <typename Dialog, typename T>
QCoro::Task<std::optional<T>> askDialog(Dialog* dialog)
{
    // open() returns at once instead of blocking in an event loop of its own, so the result has to
    // come through the task.
    dialog->open();
    // The dialog may be destroyed during the wait, for instance together with its parent. The
    // guard is null then, and the caller gets no answer rather than a read from a dead object.
    return DialogFinishWaiter::wait(dialog).then(
        [guard = QPointer<Dialog>(dialog)](std::optional<int> code) -> std::optional<T> {
            if (!guard) {
                return std::nullopt;
            }
            std::optional<T> answer;
            // A wait that ends without a code compares unequal to Accepted, so it counts as no
            // answer, just like a cancel.
            if (code == QDialog::Accepted) {
                answer = guard->answer();
            }
            // Deletion is left to the event loop, as this may run while the dialog is still
            // handling its own close. The answer has been copied out by then.
            guard->deleteLater();
            return answer;
        });
}

} // namespace

ApiVersionOverrideDialog::ApiVersionOverrideDialog(const QString& current, QWidget* parent)
    : AppDialog(parent)
    , m_field(new OutlinedTextField(QStringLiteral("API 请求版本号"), QString()))
{
    const QString name = QStringLiteral("api-version-dialog");
    setObjectName(name);
    settingsDialogFrame::addTitle(this, QStringLiteral("API 请求版本号"));
    settingsDialogFrame::addNote(this, QStringLiteral("请输入 API URL 中的 APP 版本号片段。"));
    m_field->setObjectName(name + QStringLiteral("-field"));
    settingsDialogFrame::fitContentWidth(this, m_field);
    m_field->lineEdit()->setPlaceholderText(ApiConfig::defaultApiVersion);
    m_field->lineEdit()->setText(current);
    cardLayout()->addWidget(m_field);
    settingsDialogFrame::addNote(this, QStringLiteral("留空会恢复默认值"));
    auto* cancel =
        dialogButton(QStringLiteral("取消"), name + QStringLiteral("-cancel"), ButtonVariant::text);
    auto* save =
        dialogButton(QStringLiteral("保存"), name + QStringLiteral("-save"), ButtonVariant::filled);
    save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, [this] {
        // The text is passed on as typed. An emptied field is still an answer, an empty string,
        // which differs from the missing value a cancel gives.
        m_answer = m_field->lineEdit()->text();
        accept();
    });
    connect(m_field->lineEdit(), &QLineEdit::returnPressed, save, &QPushButton::click);
    settingsDialogFrame::addButtons(this, {cancel, save});
    // The focus is set on the next pass of the event loop, after the caller has had the chance to
    // open the dialog. With the line edit as context, the call is dropped if the edit is destroyed
    // first.
    QTimer::singleShot(0, m_field->lineEdit(), [edit = m_field->lineEdit()] { edit->setFocus(); });
}

QCoro::Task<std::optional<QString>> ApiVersionOverrideDialog::ask(QWidget* context, QString current)
{
    return askDialog<ApiVersionOverrideDialog, QString>(
        new ApiVersionOverrideDialog(current, context));
}

EmotionConfigFileActionDialog::EmotionConfigFileActionDialog(QWidget* parent)
    : AppDialog(parent)
{
    const QString name = QStringLiteral("emotion-config-file-dialog");
    setObjectName(name);
    settingsDialogFrame::addTitle(this, QStringLiteral("自定义表情配置文件"));
    settingsDialogFrame::addNote(
        this, QStringLiteral("请选择一个本地 JSON 文件，格式可参考 lib/userdata/emotions.json。"
                             "如需停用自定义配置，也可以直接恢复到内置表情配置。"));
    auto* cancel =
        dialogButton(QStringLiteral("取消"), name + QStringLiteral("-cancel"), ButtonVariant::text);
    auto* builtIn = dialogButton(QStringLiteral("使用内置配置"), name + QStringLiteral("-built-in"),
                                 ButtonVariant::text);
    auto* choose = dialogButton(QStringLiteral("选择文件"), name + QStringLiteral("-choose"),
                                ButtonVariant::filled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(builtIn, &QPushButton::clicked, this, [this] {
        m_answer = Action::useBuiltIn;
        accept();
    });
    // Only the wish to choose a file is reported; no file picker is opened here.
    connect(choose, &QPushButton::clicked, this, [this] {
        m_answer = Action::chooseFile;
        accept();
    });
    settingsDialogFrame::addButtons(this, {cancel, builtIn, choose});
}

QCoro::Task<std::optional<EmotionConfigFileActionDialog::Action>>
EmotionConfigFileActionDialog::ask(QWidget* context)
{
    return askDialog<EmotionConfigFileActionDialog, Action>(
        new EmotionConfigFileActionDialog(context));
}

DayPickerDialog::DayPickerDialog(QDate first, QDate last, QWidget* parent)
    : AppDialog(parent)
    , m_calendar(new QCalendarWidget)
{
    const QString name = QStringLiteral("day-picker-dialog");
    setObjectName(name);
    settingsDialogFrame::addTitle(this, QStringLiteral("选择日期"));
    m_calendar->setObjectName(name + QStringLiteral("-calendar"));
    m_calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The range is set before the selection, so the last day, which is selected at the start, is
    // already within the allowed days.
    m_calendar->setDateRange(first, last);
    m_calendar->setSelectedDate(last);
    cardLayout()->addWidget(m_calendar);
    auto* cancel =
        dialogButton(QStringLiteral("取消"), name + QStringLiteral("-cancel"), ButtonVariant::text);
    auto* confirm = dialogButton(QStringLiteral("确定"), name + QStringLiteral("-confirm"),
                                 ButtonVariant::filled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, [this] {
        m_answer = m_calendar->selectedDate();
        accept();
    });
    // Activating a day, by a double click or Enter, goes through the confirm button, so both ways
    // store the selected date and accept in the same handler.
    connect(m_calendar, &QCalendarWidget::activated, confirm, &QPushButton::click);
    settingsDialogFrame::addButtons(this, {cancel, confirm});
}

// first and last are both selectable; the answer is missing if the dialog is cancelled.
QCoro::Task<std::optional<QDate>> DayPickerDialog::ask(QWidget* context, QDate first, QDate last)
{
    return askDialog<DayPickerDialog, QDate>(new DayPickerDialog(first, last, context));
}
