/*
 * Connects the selection's formatting callbacks to the shared colour dialog: the stored value
 * becomes the preselected colour, and the dialog's answer is written back under the same attribute
 * name. Both directions go through attributeName, so they cannot address different attributes.
 */
#include "widgets/composer/toolbar/composer_quill_color_picker_dialog.h"

#include "theme/color/color_text.h"
#include "widgets/common/color_picker_dialog.h"

#include <QPointer>
#include <QWidget>

namespace {

QString attributeName(bool isBackground)
{
    return isBackground ? QStringLiteral("background") : QStringLiteral("color");
}

// A stored value as text: a string as it is, any other value in its JSON form.
std::optional<QString> valueText(const Json& value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    return QString::fromStdString(value.dump());
}

} // namespace

QColor resolveCurrentColor(const ComposerSelectionFormatting& selection, bool isBackground)
{
    // An unset callback is skipped, as calling an empty std::function throws; black is used then.
    if (selection.selectionAttribute) {
        const std::optional<QColor> stored = tryParseColorValue(
            valueText(selection.selectionAttribute(attributeName(isBackground))));
        if (stored) {
            return *stored;
        }
    }
    return QColor(Qt::black);
}

QCoro::Task<> showComposerQuillColorPickerDialog(QWidget* context,
                                                 ComposerSelectionFormatting selection,
                                                 bool isBackground)
{
    const QColor current = resolveCurrentColor(selection, isBackground);
    ColorPickerDialogOptions options;
    options.allowClear = true;
    // A null QPointer alone cannot tell a destroyed context from one that was null to begin with,
    // so hadContext records it: a call without a context still applies its answer. selection is
    // moved into the continuation because the parameter is gone by the time the answer arrives.
    return showColorPickerDialog(context, current, options)
        .then([guard = QPointer<QWidget>(context), hadContext = context != nullptr,
               selection = std::move(selection),
               isBackground](std::optional<ColorPickerDialogResult> result) {
            if (!result || (hadContext && !guard) || !selection.formatSelection) {
                return;
            }
            const QString attribute = attributeName(isBackground);
            // Clearing is tested first, so it wins even if the result also carries a colour.
            if (result->cleared) {
                selection.formatSelection(attribute, nullptr);
            } else if (result->color) {
                selection.formatSelection(
                    attribute,
                    QString(QStringLiteral("#") + colorToHex(*result->color)).toStdString());
            }
        });
}
