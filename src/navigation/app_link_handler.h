#pragma once

#include <QString>

class QWidget;

namespace appLinkHandler {

// Opens a link to the forum inside the program; false when the link is not one or there is no
// router to open it with (the caller then opens it outside the program).
bool handleSupportedAppLinkTap(QWidget* context, const QString& link);

// A tapped link: inside the program when it can, else through the system's launcher, which
// only takes http, https and mailto links. False when nothing opened it.
bool openLinkTap(QWidget* context, const QString& link);

} // namespace appLinkHandler
