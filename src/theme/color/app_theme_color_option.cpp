/*
 * Holds the fixed table of theme colours and looks entries up by value. The lookup walks the same
 * list that callers get, so a colour added to the table can be found without further changes.
 */
#include "theme/color/app_theme_color_option.h"

const QList<AppThemeColorOption>& predefinedThemeColorOptions()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Values need the alpha byte 0xFF, or the lookup below could not match them.
    static const QList<AppThemeColorOption> options = {
        {QStringLiteral("kiana-white"), QStringLiteral("琪宝白"), 0xFFFEFDFE},
        {QStringLiteral("mei-purple"), QStringLiteral("芽衣紫"), 0xFF4C4980},
        {QStringLiteral("bronya-gray"), QStringLiteral("板鸭灰"), 0xFFC7C5D0},
        {QStringLiteral("seele-blue"), QStringLiteral("希儿蓝"), 0xFF1E2789},
        {QStringLiteral("seele-red"), QStringLiteral("希儿红"), 0xFF961523},
        {QStringLiteral("fuhua-gray"), QStringLiteral("符华灰"), 0xFF898BB1},
        {QStringLiteral("hemiko-red"), QStringLiteral("姬子红"), 0xFF9E2519},
        {QStringLiteral("kira-blue"), QStringLiteral("绮罗蓝"), 0xFFC3DDE7},
        {QStringLiteral("elysia-pink"), QStringLiteral("爱莉粉"), 0xFFEDA3BF},
        {QStringLiteral("rita-brown"), QStringLiteral("丽塔粽"), 0xFFB18168},
        {QStringLiteral("mobius-green"), QStringLiteral("蛇蛇绿"), 0xFFB8C887},
        {QStringLiteral("bianka-yellow"), QStringLiteral("呆鹅黄"), 0xFFEDDEB9},
        {QStringLiteral("vita-gray"), QStringLiteral("小薇灰"), 0xFF858784},
        {QStringLiteral("songque-yellow"), QStringLiteral("松雀黄"), 0xFFDBC2A8},
        {QStringLiteral("senadina-red"), QStringLiteral("希娜红"), 0xFFEB6156},
        {QStringLiteral("youyun-pink"), QStringLiteral("游云粉"), 0xFFE3B0BA},
    };
    return options;
}

std::optional<AppThemeColorOption> findPredefinedThemeColorOptionByValue(quint32 value)
{
    // Alpha is ignored in the comparison: 0x004C4980 becomes 0xFF4C4980 and finds "mei-purple".
    const quint32 opaque = value | 0xFF000000u;
    for (const AppThemeColorOption& option : predefinedThemeColorOptions()) {
        if (option.value == opaque) {
            return option;
        }
    }
    return std::nullopt;
}
