#include "widgets/common/bind_setting.h"

namespace bindSettingDetail {

void checkChoice(QButtonGroup* group, int index)
{
    if (QAbstractButton* button = group->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps its checked button; it lets go of it only while not exclusive.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons()) {
        button->setChecked(false);
    }
    group->setExclusive(true);
}

} // namespace bindSettingDetail
