#pragma once

#include <QString>

class QObject;
class QWidget;
class SheetHost;

// How the gift sheets are built: a sheet over the context's window, at most 560 wide, that
// takes a share of the window's height but at least a minimum.
namespace giftSheetHost {

inline constexpr int kMaxWidth = 560;

// The sheet named name (its card is the panel of that name), not yet opened.
SheetHost* create(QWidget* context, const QString& name, const QString& accessibleName,
                  double heightShare, int minHeight);

// Puts the view into the sheet, stretched; the view model becomes the view's last child, so it
// goes after everything that reads it.
void addView(SheetHost* sheet, QWidget* view, QObject* model);

} // namespace giftSheetHost
