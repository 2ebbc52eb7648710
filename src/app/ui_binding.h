#pragma once

#include <QStringList>

// The first start-up step: the fonts the program carries are registered, the default locale is
// Simplified Chinese and Qt's own texts (text field menus, file dialogs, the web view's menus)
// are shown in Chinese, English where no translation is found. Later calls do nothing. Needs a
// QApplication.
void initializeUiBinding();

// Folders searched for Qt's translations, in order: the copy the program carries, then Qt's own.
QStringList qtTranslationFolders();
