#pragma once

#include "widgets/common/app_dialog.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class ChoiceChip;
class ColorPreviewSwatch;
class CrossFadeSwitcher;
class HsvColorPicker;
class QLineEdit;
class QPushButton;

enum class ColorPickerDialogMode { preset, custom };

struct ColorPickerDialogResult {
    std::optional<QColor> color; // absent when cleared
    bool cleared = false;

    bool operator==(const ColorPickerDialogResult&) const = default;
};

struct ColorPickerDialogOptions {
    QString title = QStringLiteral("选择颜色");
    bool allowClear = false;
    ColorPickerDialogMode initialMode = ColorPickerDialogMode::preset;
};

// The one colour dialog: a preset palette where one tap chooses, or a custom colour confirmed
// with a button; optionally a choice that clears the colour. Nothing when cancelled.
QCoro::Task<std::optional<ColorPickerDialogResult>>
showColorPickerDialog(QWidget* context, QColor initialColor, ColorPickerDialogOptions options = {});

class ColorPickerDialog final : public AppDialog {
    Q_OBJECT

public:
    ColorPickerDialog(const QColor& initialColor, const ColorPickerDialogOptions& options,
                      QWidget* parent = nullptr);

    ColorPickerDialogMode mode() const { return m_mode; }
    void setMode(ColorPickerDialogMode mode);
    QColor selectedColor() const { return m_selectedColor; }
    // Set when the dialog closed through one of its choices.
    std::optional<ColorPickerDialogResult> pickedResult() const { return m_result; }

    // Test seam: while set, showColorPickerDialog asks the hook instead of opening a dialog.
    using AnswerHook = std::function<std::optional<ColorPickerDialogResult>(
        const QColor& initialColor, const ColorPickerDialogOptions& options)>;
    static void setAnswerHook(AnswerHook hook);
    static const AnswerHook& answerHook();

private:
    QWidget* buildCustomBody();
    void selectFromPicker(const QColor& color);
    void selectFromHexText(const QString& text);
    void finishWith(const ColorPickerDialogResult& result);

    ColorPickerDialogMode m_mode;
    QColor m_selectedColor;
    std::optional<ColorPickerDialogResult> m_result;
    ChoiceChip* m_presetChip = nullptr;
    ChoiceChip* m_customChip = nullptr;
    CrossFadeSwitcher* m_body = nullptr;
    HsvColorPicker* m_hsvPicker = nullptr;
    QLineEdit* m_hexEdit = nullptr;
    ColorPreviewSwatch* m_swatch = nullptr;
    QPushButton* m_confirmButton = nullptr;
};
