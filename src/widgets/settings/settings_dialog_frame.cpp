/*
 * Appends shared parts to a dialog's card layout and keeps their width within one limit. Title,
 * note and buttons land in the order of the calls, so callers must add them from top to bottom.
 * The theme callbacks capture only the label they style, which also serves as their owner.
 */
#include "widgets/settings/settings_dialog_frame.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/app_dialog.h"
#include "widgets/common/theme_hook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace settingsDialogFrame {

void fitContentWidth(AppDialog* dialog, QWidget* widget)
{
    // A zero minimum with a Preferred policy lets the widget shrink below its size hint in a
    // narrow window, while the maximum stops it from growing past the content width.
    widget->setMinimumWidth(0);
    widget->setMaximumWidth(kContentWidth);
    QSizePolicy policy = widget->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    widget->setSizePolicy(policy);
    // The card asks for the full width through a strut that gives way when the window is
    // narrower, once per dialog.
    const char* const strutAdded = "settingsDialogWidthStrut";
    // The mark is kept on the dialog, so fitting a note and then a field adds one strut, not two.
    if (!dialog->property(strutAdded).toBool()) {
        dialog->setProperty(strutAdded, true);
        dialog->cardLayout()->insertSpacerItem(
            0, new QSpacerItem(kContentWidth, 0, QSizePolicy::Preferred, QSizePolicy::Fixed));
    }
}

QLabel* addTitle(AppDialog* dialog, const QString& title)
{
    dialog->setWindowTitle(title);
    auto* label = new QLabel(title);
    label->setTextFormat(Qt::PlainText);
    // The title only gets a cap. The strut comes with addNote or a direct call of fitContentWidth.
    label->setMaximumWidth(kContentWidth);
    dialog->cardLayout()->addWidget(label);
    followTheme(label, [label] {
        label->setFont(PelorandThemeContext::font(label, TextRole::headlineSmall));
        setTextColor(label, PelorandThemeContext::colorScheme(label).onSurface);
    });
    return label;
}

QLabel* addNote(AppDialog* dialog, const QString& note)
{
    auto* label = new QLabel(note);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    fitContentWidth(dialog, label);
    dialog->cardLayout()->addWidget(label);
    followTheme(label, [label] {
        label->setFont(PelorandThemeContext::font(label, TextRole::bodyMedium));
        setTextColor(label, PelorandThemeContext::colorScheme(label).onSurfaceVariant);
    });
    return label;
}

void addButtons(AppDialog* dialog, const QList<QPushButton*>& buttons)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The leading stretch takes the spare width and pushes the buttons right, in list order.
    row->addStretch(1);
    for (QPushButton* button : buttons) {
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
    }
    dialog->cardLayout()->addSpacing(8);
    dialog->cardLayout()->addLayout(row);
}

} // namespace settingsDialogFrame
