#include "widgets/settings/settings_dialog_frame.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/app_dialog.h"
#include "widgets/common/theme_hook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace settingsDialogFrame {

QLabel* addTitle(AppDialog* dialog, const QString& title)
{
    dialog->setWindowTitle(title);
    auto* label = new QLabel(title);
    label->setTextFormat(Qt::PlainText);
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
    label->setFixedWidth(kContentWidth);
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
    row->addStretch(1);
    for (QPushButton* button : buttons) {
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
    }
    dialog->cardLayout()->addSpacing(8);
    dialog->cardLayout()->addLayout(row);
}

} // namespace settingsDialogFrame
