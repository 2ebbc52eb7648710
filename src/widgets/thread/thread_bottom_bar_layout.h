#pragma once

#include "theme/app_icons.h"

#include <QFont>
#include <QList>
#include <QString>

#include <functional>

// One action of the thread's bottom bar, shown as a pill in the bar or as a row of its "更多"
// sheet. An overflow-only action never gets a pill.
struct ThreadBottomBarActionSpec {
    QString id;
    appIcons::Glyph icon = 0;
    QString label;
    bool selected = false;
    bool enabled = true;
    bool overflowOnly = false;
    std::function<void()> onTap;
};

// Which actions stand in the bar as pills and which go into the "更多" sheet, in order.
struct ThreadBottomBarActionLayout {
    QList<ThreadBottomBarActionSpec> inlineActions;
    QList<ThreadBottomBarActionSpec> overflowActions;
};

namespace threadBottomBar {

inline constexpr int kPillPadding = 8;
inline constexpr int kIconSize = 18;
inline constexpr int kIconGap = 4;
inline constexpr int kPillGap = 6;
inline constexpr int kProbeButtonWidth = 34;
inline constexpr int kControlHeight = 40;

// The bold label-medium font of the pills.
QFont pillFont(const QFont& labelMedium);
// The width of a pill with this label: both paddings, the icon, the gap, the label on one line
// and 2 to spare.
double measurePillWidth(const QFont& font, const QString& label);
// The width of the recommend control: the pill width of "推荐", plus the probe button when the
// state is not probed automatically.
double measureRecommendWidth(const QFont& font, bool autoProbe);
// The row's width less the recommend control and the reserve at the end; 0 when that is not
// above 0 or not a number.
double availableActionWidth(double rowWidth, double recommendWidth, double trailingReserve);

// Splits the actions for the available width. pillWidths[i] is the pill width of actions[i]
// and moreWidth that of "更多". The actions that may stand in the bar take their place in order
// while they and the "更多" pill fit; the first that does not fit and all after it go to the
// sheet, before the overflow-only actions. The gap after the recommend control is not counted.
ThreadBottomBarActionLayout resolveActionLayout(const QList<ThreadBottomBarActionSpec>& actions,
                                                const QList<double>& pillWidths, double moreWidth,
                                                double availableWidth);

} // namespace threadBottomBar
