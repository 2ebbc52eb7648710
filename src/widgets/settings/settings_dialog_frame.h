#pragma once

#include <QList>
#include <QString>

class AppDialog;
class QLabel;
class QPushButton;
class QWidget;

// The parts every settings dialog shares: a headline title and a wrapped note at the top of the
// card, and a row of buttons at the end aligned right.
namespace settingsDialogFrame {

QLabel* addTitle(AppDialog* dialog, const QString& title);
QLabel* addNote(AppDialog* dialog, const QString& note);
void addButtons(AppDialog* dialog, const QList<QPushButton*>& buttons);

} // namespace settingsDialogFrame
