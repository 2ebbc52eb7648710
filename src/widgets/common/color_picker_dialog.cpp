/*
 * Offers a preset palette or a custom colour and returns the choice as a task.
 * showColorPickerDialog asks the hook if one is set; otherwise it opens a dialog, waits for its
 * finish code and reads the stored result. A palette tap, the clear button, the confirm button and
 * Enter in the HEX field all end in finishWith. In custom mode the HSV picker, the HEX field and
 * the swatch are kept in step around m_selectedColor. The constructor builds both pages before it
 * calls setMode, which uses their widgets.
 */
#include "widgets/common/color_picker_dialog.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/button_variant.h"
#include "theme/color/color_text.h"
#include "theme/pelorand_theme_context.h"
#include "utils/ready_task.h"
#include "widgets/common/choice_chip.h"
#include "widgets/common/color_preview_swatch.h"
#include "widgets/common/cross_fade_switcher.h"
#include "widgets/common/dialog_finish_waiter.h"
#include "widgets/common/fitting_scroll_area.h"
#include "widgets/common/hsv_color_picker.h"
#include "widgets/common/material_palette_picker.h"
#include "widgets/common/outlined_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kContentWidth = 360;
constexpr int kCrossFadeMs = 180;

// The function-local static is created on first use, so the setter and the getter share one hook
// whatever the order of static initialisation.
ColorPickerDialog::AnswerHook& hookSlot()
{
    static ColorPickerDialog::AnswerHook hook;
    return hook;
}

} // namespace

// An empty function switches the hook off, as showColorPickerDialog tests it as a bool.
void ColorPickerDialog::setAnswerHook(AnswerHook hook)
{
    hookSlot() = std::move(hook);
}

const ColorPickerDialog::AnswerHook& ColorPickerDialog::answerHook()
{
    return hookSlot();
}

ColorPickerDialog::ColorPickerDialog(const QColor& initialColor,
                                     const ColorPickerDialogOptions& options, QWidget* parent)
    : AppDialog(parent)
    , m_mode(options.initialMode)
    , m_selectedColor(initialColor)
{
    setObjectName(QStringLiteral("color-picker-dialog"));
    setWindowTitle(options.title);
    // The surface colour with the tint that Material 3 gives a dialog's elevation.
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    setCardColor(blendOver(scheme.surface, scheme.surfaceTint, 0.11));

    auto* title = new QLabel(options.title, card());
    title->setObjectName(QStringLiteral("color-picker-title"));
    title->setFont(PelorandThemeContext::font(this, TextRole::headlineSmall));
    cardLayout()->addWidget(title);

    auto* content = new QWidget;
    content->setFixedWidth(kContentWidth);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(16);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    m_presetChip = new ChoiceChip(QStringLiteral("预设颜色"), content);
    m_presetChip->setObjectName(QStringLiteral("color-picker-mode-preset"));
    m_customChip = new ChoiceChip(QStringLiteral("自定义颜色"), content);
    m_customChip->setObjectName(QStringLiteral("color-picker-mode-custom"));
    chips->addWidget(m_presetChip);
    chips->addWidget(m_customChip);
    chips->addStretch();
    contentLayout->addLayout(chips);
    connect(m_presetChip, &QAbstractButton::clicked, this,
            [this] { setMode(ColorPickerDialogMode::preset); });
    connect(m_customChip, &QAbstractButton::clicked, this,
            [this] { setMode(ColorPickerDialogMode::custom); });

    m_body = new CrossFadeSwitcher(kCrossFadeMs, content);
    auto* palette = new MaterialPalettePicker(initialColor);
    // A tap finishes at once with the tapped colour; m_selectedColor is not touched, so
    // selectedColor() does not reflect it.
    connect(palette, &MaterialPalettePicker::colorPicked, this, [this](const QColor& color) {
        finishWith({color, false});
    });
    // The order of the pages matters: setMode shows index 0 for the palette and 1 for the custom
    // body.
    m_body->addPage(palette);
    m_body->addPage(buildCustomBody());
    contentLayout->addWidget(m_body);

    if (options.allowClear) {
        auto* clear = new QPushButton(QStringLiteral("清除当前颜色"), content);
        clear->setObjectName(QStringLiteral("color-picker-clear"));
        setButtonVariant(clear, ButtonVariant::errorOutlined);
        clear->setIcon(appIcons::icon(appIcons::deleteIcon, scheme.error));
        clear->setCursor(Qt::PointingHandCursor);
        // Clearing is an answer without a colour but with the cleared flag set, so callers can
        // tell it from cancelling, which gives no result at all.
        connect(clear, &QPushButton::clicked, this, [this] { finishWith({std::nullopt, true}); });
        contentLayout->addWidget(clear, 0, Qt::AlignLeft);
    }

    cardLayout()->addWidget(new FittingScrollArea(content, kContentWidth, card()), 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("取消"), card());
    cancel->setObjectName(QStringLiteral("color-picker-cancel"));
    setButtonVariant(cancel, ButtonVariant::text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    m_confirmButton = new QPushButton(QStringLiteral("确定"), card());
    m_confirmButton->setObjectName(QStringLiteral("color-picker-confirm"));
    setButtonVariant(m_confirmButton, ButtonVariant::filled);
    // Reads m_selectedColor at the time of the click, so the latest pick or readable HEX text
    // counts.
    connect(m_confirmButton, &QPushButton::clicked, this, [this] {
        finishWith({m_selectedColor, false});
    });
    actions->addWidget(m_confirmButton);
    cardLayout()->addLayout(actions);

    // Push buttons in a QDialog are auto-default, so Enter in the HEX field could otherwise press
    // one of these two.
    for (QPushButton* button : {cancel, m_confirmButton}) {
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
    }

    // Shows the initial mode without a fade.
    const ColorPickerDialogMode initial = m_mode;
    // setMode returns early when the mode is unchanged, which would leave the page and the confirm
    // button's visibility unset. Starting from the opposite mode avoids that: for an initial
    // custom, m_mode becomes preset and setMode(custom) runs in full.
    m_mode = initial == ColorPickerDialogMode::preset ? ColorPickerDialogMode::custom
                                                      : ColorPickerDialogMode::preset;
    setMode(initial);
}

// Builds the custom page and fills in m_hsvPicker, m_hexEdit and m_swatch, which setMode and the
// two select methods use without a null check.
QWidget* ColorPickerDialog::buildCustomBody()
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    m_hsvPicker = new HsvColorPicker(body);
    // Set before the connection below, as selectFromPicker would write to m_hexEdit and m_swatch
    // while they are still null.
    m_hsvPicker->setColor(m_selectedColor);
    connect(m_hsvPicker, &HsvColorPicker::colorChanged, this, &ColorPickerDialog::selectFromPicker);
    layout->addWidget(m_hsvPicker, 0, Qt::AlignHCenter);

    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    auto* hexField = new OutlinedTextField(QStringLiteral("HEX"), QStringLiteral("#"), body);
    hexField->setFixedWidth(128);
    m_hexEdit = hexField->lineEdit();
    m_hexEdit->setObjectName(QStringLiteral("color-picker-hex"));
    m_hexEdit->setText(colorToHex(m_selectedColor));
    // textEdited reports the user's edits but not setText, so selectFromPicker can rewrite the
    // field without coming back through selectFromHexText.
    connect(m_hexEdit, &QLineEdit::textEdited, this, &ColorPickerDialog::selectFromHexText);
    // Enter confirms a colour the field reads.
    connect(m_hexEdit, &QLineEdit::returnPressed, this, [this] {
        // Text that does not parse keeps the dialog open; otherwise an earlier colour would be
        // returned in place of what the field shows.
        if (tryParseColorValue(m_hexEdit->text())) {
            selectFromHexText(m_hexEdit->text());
            finishWith({m_selectedColor, false});
        }
    });
    row->addWidget(hexField);
    m_swatch = new ColorPreviewSwatch(body);
    m_swatch->setObjectName(QStringLiteral("color-picker-swatch"));
    m_swatch->setColor(m_selectedColor);
    row->addWidget(m_swatch, 0, Qt::AlignBottom);
    row->addStretch();
    // Lines the row up with the left edge of the picker.
    row->setContentsMargins((kContentWidth - m_hsvPicker->sizeHint().width()) / 2, 0, 0, 4);
    layout->addLayout(row);
    return body;
}

void ColorPickerDialog::setMode(ColorPickerDialogMode mode)
{
    // A click toggles a checkable button before clicked arrives, so a click on the current chip
    // needs both check states put back.
    if (mode == m_mode) {
        m_presetChip->setChecked(mode == ColorPickerDialogMode::preset);
        m_customChip->setChecked(mode == ColorPickerDialogMode::custom);
        return;
    }
    m_mode = mode;
    const bool custom = mode == ColorPickerDialogMode::custom;
    m_presetChip->setChecked(!custom);
    m_customChip->setChecked(custom);
    // The palette finishes on a tap, so only a custom colour needs confirming.
    m_confirmButton->setVisible(custom);
    m_body->setCurrentIndex(custom ? 1 : 0);
    // A custom colour is typed in the HEX field.
    setInitialFocus(custom ? m_hexEdit : nullptr);
    // The dialog is not visible yet during the constructor's call, so focus moves here only on a
    // switch in an open dialog.
    if (custom && isVisible()) {
        m_hexEdit->setFocus(Qt::OtherFocusReason);
    }
}

void ColorPickerDialog::selectFromPicker(const QColor& color)
{
    m_selectedColor = color;
    m_hexEdit->setText(colorToHex(color));
    m_swatch->setColor(color);
}

// Text that does not parse, such as a half-typed value, changes nothing: the last readable colour
// stays selected and is what the confirm button returns.
void ColorPickerDialog::selectFromHexText(const QString& text)
{
    const std::optional<QColor> parsed = tryParseColorValue(text);
    if (!parsed) {
        return;
    }
    m_selectedColor = *parsed;
    m_hsvPicker->setColor(*parsed);
    m_swatch->setColor(*parsed);
}

// The result must be stored before accept(), which emits finished: whoever waits for that reads
// pickedResult().
void ColorPickerDialog::finishWith(const ColorPickerDialogResult& result)
{
    m_result = result;
    accept();
}

QCoro::Task<std::optional<ColorPickerDialogResult>>
showColorPickerDialog(QWidget* context, QColor initialColor, ColorPickerDialogOptions options)
{
    if (const auto& hook = ColorPickerDialog::answerHook()) {
        return readyTask(hook(initialColor, options));
    }
    // On the heap because open() returns at once and the dialog has to outlive this call.
    auto* dialog = new ColorPickerDialog(initialColor, options, context);
    dialog->open();
    return DialogFinishWaiter::wait(dialog).then(
        [guard = QPointer<ColorPickerDialog>(dialog)](
            std::optional<int> code) -> std::optional<ColorPickerDialogResult> {
            // The dialog may be destroyed with its parent before the continuation runs; that
            // counts as cancelled.
            if (!guard) {
                return std::nullopt;
            }
            std::optional<ColorPickerDialogResult> result;
            if (code == QDialog::Accepted) {
                result = guard->pickedResult();
            }
            // The result is already copied out, and deleteLater leaves the dialog alive for any of
            // its signal handling still under way.
            guard->deleteLater();
            return result;
        });
}
