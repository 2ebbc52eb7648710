#pragma once

#include <QList>
#include <QString>

class AppDialog;
class QLabel;
class QPushButton;
class QWidget;

// The parts every settings dialog shares: a headline title and a wrapped note 420 wide at the
// top of the card, and a row of buttons at the end aligned right.
namespace settingsDialogFrame {

// The width of a dialog's content; the card is as wide as its content where the window has
// room, and narrower in a narrow window.
inline constexpr int kContentWidth = 420;

// Lets the content of the dialog's card be kContentWidth wide, or less in a narrow window, and
// caps the widget at that width.
void fitContentWidth(AppDialog* dialog, QWidget* widget);

QLabel* addTitle(AppDialog* dialog, const QString& title);
QLabel* addNote(AppDialog* dialog, const QString& note);
void addButtons(AppDialog* dialog, const QList<QPushButton*>& buttons);

} // namespace settingsDialogFrame
