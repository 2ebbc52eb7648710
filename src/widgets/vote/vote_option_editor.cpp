/*
 * Builds the form for one poll option and passes what the user does on to its owner. The
 * constructor makes the widgets once, with the picture part only for an image poll. After that
 * setOption fills in the option's data, and applyStyle, registered through followTheme, sets fonts
 * and colours. Clicks and typing leave as signals carrying the option's index, and the editor
 * stores nothing of the option itself, so a change shows only when the owner calls setOption
 * again.
 */
#include "widgets/vote/vote_option_editor.h"

#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/outlined_text_field.h"
#include "widgets/common/theme_hook.h"
#include "widgets/common/tonal_icon_button.h"
#include "widgets/vote/vote_picture_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VoteOptionEditor::VoteOptionEditor(int index, PelorandVoteType type, ImageLoader* loader,
                                   QWidget* parent)
    : QWidget(parent)
    , m_index(index)
    , m_type(type)
{
    // Object names count from zero and shown texts from one: index 2 gives
    // "vote_panel_option_2_field" under the title "选项 3".
    const QString prefix = QStringLiteral("vote_panel_option_") + QString::number(index);
    setObjectName(prefix + QStringLiteral("_editor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_title = new QLabel(QStringLiteral("选项 ") + QString::number(index + 1), this);
    m_remove = new TonalIconButton(appIcons::close, this);
    m_remove->setObjectName(QStringLiteral("vote_panel_remove_option_") + QString::number(index) +
                            QStringLiteral("_button"));
    m_remove->setToolTip(QStringLiteral("移除选项"));
    m_remove->setAccessibleName(QStringLiteral("移除选项"));
    connect(m_remove, &QAbstractButton::clicked, this, [this] { Q_EMIT removeRequested(m_index); });
    auto* header = new QHBoxLayout;
    header->addWidget(m_title, 1);
    header->addWidget(m_remove);
    column->addLayout(header);

    // For other poll types the three picture pointers stay null, which is why setOption and
    // applyStyle test them before use.
    if (type == PelorandVoteType::image) {
        m_preview = new VotePictureTile(loader, 0, this);
        m_preview->setObjectName(prefix + QStringLiteral("_preview"));
        m_preview->setEmptyLabel(QStringLiteral("请选择图片"));
        column->addWidget(m_preview);
        // Made without a text: setOption gives it one, depending on whether the option has a
        // picture.
        m_pick = new QPushButton(this);
        m_pick->setObjectName(prefix + QStringLiteral("_pick_image_button"));
        setButtonVariant(m_pick, ButtonVariant::outlined);
        connect(m_pick, &QPushButton::clicked, this,
                [this] { Q_EMIT pickImageRequested(m_index); });
        m_removeImage = new QPushButton(QStringLiteral("移除图片"), this);
        m_removeImage->setObjectName(prefix + QStringLiteral("_remove_image_button"));
        setButtonVariant(m_removeImage, ButtonVariant::text);
        connect(m_removeImage, &QPushButton::clicked, this,
                [this] { Q_EMIT removeImageRequested(m_index); });
        auto* pictureButtons = new QHBoxLayout;
        pictureButtons->setSpacing(4);
        pictureButtons->addWidget(m_pick);
        pictureButtons->addWidget(m_removeImage);
        pictureButtons->addStretch(1);
        column->addLayout(pictureButtons);
    }

    m_field = new OutlinedTextField(QStringLiteral("选项内容"), QString(), this);
    m_field->setObjectName(prefix + QStringLiteral("_field"));
    m_field->lineEdit()->setPlaceholderText(QStringLiteral("输入第 ") + QString::number(index + 1) +
                                            QStringLiteral(" 个选项"));
    // textEdited fires for the user's edits only, so the setText call in setOption does not come
    // back as a signal to the owner.
    connect(m_field->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { Q_EMIT textEdited(m_index, text); });
    column->addWidget(m_field);
    // Comes last because applyStyle uses the title and the picture button, which must exist by
    // then.
    followTheme(this, [this] { applyStyle(); });
}

void VoteOptionEditor::setOption(const PelorandVoteOptionEmbedData& option, bool removable)
{
    m_remove->setVisible(removable);
    // Setting the text moves the caret to the end and clears the undo history, so text the owner
    // merely hands back while the user types must not be set again.
    if (m_field->lineEdit()->text() != option.text) {
        m_field->lineEdit()->setText(option.text);
    }
    if (m_preview) {
        const bool hasImage = option.hasImage();
        m_preview->setSource(option.imageUrl.value_or(QString()));
        const QString pickLabel =
            hasImage ? QStringLiteral("更换图片") : QStringLiteral("选择图片");
        m_pick->setText(pickLabel);
        m_pick->setToolTip(pickLabel);
        m_removeImage->setVisible(hasImage);
    }
}

void VoteOptionEditor::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_title->setFont(PelorandThemeContext::font(this, TextRole::labelLarge));
    setTextColor(m_title, scheme.onSurfaceVariant);
    // The icon is made in the scheme's primary colour, so it has to be made anew for another
    // theme.
    if (m_pick) {
        m_pick->setIcon(appIcons::icon(appIcons::image, scheme.primary, 18));
    }
}
