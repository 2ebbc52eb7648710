/*
 * Asks for a folder path and turns the way the dialog closes into an optional string. The buttons
 * either reject or go through finishWith, which stores the answer and accepts. ask() opens the
 * dialog, waits for it to finish without blocking, reads the stored answer and schedules the
 * dialog's deletion.
 */
#include "widgets/settings/media_save_directory_dialog.h"

#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/dialog_finish_waiter.h"
#include "widgets/common/outlined_text_field.h"
#include "widgets/common/theme_hook.h"
#include "widgets/settings/settings_dialog_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

MediaSaveDirectoryDialog::MediaSaveDirectoryDialog(const QString& title, const QString& initialPath,
                                                   QWidget* parent)
    : AppDialog(parent)
    , m_field(new OutlinedTextField(QStringLiteral("目录路径"), QString()))
{
    const QString name = QStringLiteral("media-save-directory-dialog");
    setObjectName(name);
    setWindowTitle(title);

    auto* heading = new QLabel(title);
    heading->setObjectName(name + QStringLiteral("-title"));
    auto* note =
        new QLabel(QStringLiteral("留空时使用默认下载目录。当前版本可直接输入目标目录路径。"));
    note->setWordWrap(true);
    // Plain text keeps a title that contains markup characters from being rendered as rich text.
    for (QLabel* label : {heading, note}) {
        label->setTextFormat(Qt::PlainText);
    }
    m_field->setObjectName(name + QStringLiteral("-field"));
    heading->setMaximumWidth(settingsDialogFrame::kContentWidth);
    settingsDialogFrame::fitContentWidth(this, note);
    settingsDialogFrame::fitContentWidth(this, m_field);
    m_field->lineEdit()->setPlaceholderText(QStringLiteral("C:\\Users\\Example\\Downloads"));
    m_field->lineEdit()->setText(initialPath);

    auto* cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(name + QStringLiteral("-cancel"));
    setButtonVariant(cancel, ButtonVariant::text);
    auto* useDefault = new QPushButton(QStringLiteral("使用默认"));
    useDefault->setObjectName(name + QStringLiteral("-default"));
    setButtonVariant(useDefault, ButtonVariant::text);
    auto* save = new QPushButton(QStringLiteral("保存"));
    save->setObjectName(name + QStringLiteral("-save"));
    setButtonVariant(save, ButtonVariant::filled);
    save->setDefault(true);
    // Cancelling leaves m_answer unset, so callers can tell it from the default folder, which is a
    // set but empty string.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(useDefault, &QPushButton::clicked, this, [this] { finishWith(QString()); });
    connect(save, &QPushButton::clicked, this, [this] { finishWith(m_field->lineEdit()->text()); });
    // Return goes through the button's click, so both ways of saving read the field in one place.
    connect(m_field->lineEdit(), &QLineEdit::returnPressed, save, &QPushButton::click);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(useDefault);
    buttons->addWidget(save);

    cardLayout()->addWidget(heading);
    cardLayout()->addWidget(note);
    cardLayout()->addWidget(m_field);
    cardLayout()->addSpacing(8);
    cardLayout()->addLayout(buttons);
    followTheme(this, [this, heading, note] {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        heading->setFont(PelorandThemeContext::font(this, TextRole::headlineSmall));
        setTextColor(heading, scheme.onSurface);
        note->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
        setTextColor(note, scheme.onSurfaceVariant);
    });
    // The zero timer runs once control is back in the event loop, after ask() has called open().
    // With the line edit as context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, m_field->lineEdit(), [edit = m_field->lineEdit()] { edit->setFocus(); });
}

void MediaSaveDirectoryDialog::finishWith(const QString& answer)
{
    // Store the answer before accept(), because accepting emits finished and whoever waits for
    // that may read the answer at once.
    m_answer = answer;
    accept();
}

QCoro::Task<std::optional<QString>> MediaSaveDirectoryDialog::ask(QWidget* context, QString title,
                                                                  QString initialPath)
{
    auto* dialog = new MediaSaveDirectoryDialog(title, initialPath, context);
    dialog->open();
    return DialogFinishWaiter::wait(dialog).then(
        [guard = QPointer<MediaSaveDirectoryDialog>(dialog)](
            std::optional<int> code) -> std::optional<QString> {
            if (!guard) {
                return std::nullopt;
            }
            std::optional<QString> answer;
            // An empty code compares unequal to Accepted, so it gives no answer, as a rejection
            // does.
            if (code == QDialog::Accepted) {
                answer = guard->answer();
            }
            // The answer is already copied out. Deletion is deferred because this continuation may
            // run from within the dialog's own finished signal.
            guard->deleteLater();
            return answer;
        });
}
