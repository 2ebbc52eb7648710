#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class PelorandHtmlWidget;
class QWidget;

// What taps in a post body do: a forum link opens in the program, any other link goes to the
// system's launcher (which takes only http, https and mailto), a relative link is resolved
// against the forum web site first and a refused one (javascript:, file:, ...) goes nowhere;
// a numbered image opens the photo gallery at its position.
namespace postContentNavigation {

// Connects the view's taps to the navigation of the page it is shown in.
void attach(PelorandHtmlWidget* view);

// False when nothing opened the link.
bool openLink(QWidget* context, const QString& href);

// Opens the photo gallery over the page at the image's position, without waiting for it.
void openPhotoGallery(QWidget* context, const QStringList& imageUrls, int index,
                      const QStringList& saveImageUrls, const QVariantList& heroTags);

} // namespace postContentNavigation
