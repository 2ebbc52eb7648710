#pragma once

#include "utils/json.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QWidget;

// What the colour dialog reads and changes of an editor's document: the value that the whole
// selection shares for an inline attribute (null when none), and a format of the selection
// with an attribute (a null value removes it).
struct ComposerSelectionFormatting {
    std::function<Json(const QString& attribute)> selectionAttribute;
    std::function<void(const QString& attribute, const Json& value)> formatSelection;
};

// The colour to preselect for the selection's text colour ("color") or background colour
// ("background"): the attribute's value as text, read as a colour name, "#" or "0x" with six or
// eight hexadecimal digits; opaque black when it is absent or unreadable.
QColor resolveCurrentColor(const ComposerSelectionFormatting& selection, bool isBackground);

// Sets or clears the selection's text or background colour through the shared colour dialog
// (preset palette first, with its clear choice). A chosen colour is written as "#rrggbb", its
// alpha dropped; the clear choice removes the attribute and keeps every other one; a cancel
// changes nothing, and so does an answer that arrives after the context is gone.
QCoro::Task<> showComposerQuillColorPickerDialog(QWidget* context,
                                                 ComposerSelectionFormatting selection,
                                                 bool isBackground);
