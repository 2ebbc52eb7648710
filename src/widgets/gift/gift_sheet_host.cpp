/*
 * Builds a gift sheet in two steps: create() makes the host with its size limits, then addView()
 * ties the model's lifetime to the view before the view goes in.
 */
#include "widgets/gift/gift_sheet_host.h"

#include "widgets/common/sheet_host.h"

namespace giftSheetHost {

SheetHost* create(QWidget* context, const QString& name, const QString& accessibleName,
                  double heightShare, int minHeight)
{
    auto* sheet = new SheetHost(context, name);
    SheetHost::Frame frame;
    frame.maxWidth = kMaxWidth;
    frame.heightFactor = heightShare;
    frame.minHeight = minHeight;
    sheet->setFrame(frame);
    sheet->setAccessibleName(accessibleName);
    return sheet;
}

void addView(SheetHost* sheet, QWidget* view, QObject* model)
{
    model->setParent(view);
    sheet->addContent(view, 1);
}

} // namespace giftSheetHost
