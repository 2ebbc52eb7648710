#pragma once

#include "theme/color/app_theme_color_option.h"
#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class AppSettingsViewModel;

// The theme colour choice: which predefined colour (or the custom one) is current, the summary
// line, and the changes, each through the settings view model at once. It notifies when the
// seed colour changes. A custom colour is asked for through the ColorQuestion the view hands in
// (a colour dialog); no answer changes nothing, and nothing happens after disposal.
class ThemeColorsViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    // Asks for a colour, starting from the current ARGB value; none when dismissed.
    using ColorQuestion = std::function<QCoro::Task<std::optional<quint32>>(quint32 current)>;

    static inline const QString customLabel = QStringLiteral("自定义");

    explicit ThemeColorsViewModel(AppSettingsViewModel& settings, QObject* parent = nullptr);

    quint32 seedColorValue() const;
    // The predefined colour matching the seed colour, or none (the custom colour is current).
    std::optional<AppThemeColorOption> selectedOption() const;
    bool isSelected(const AppThemeColorOption& option) const;
    bool isCustomSelected() const { return !selectedOption().has_value(); }

    // The predefined colour's label, else "自定义".
    static QString themeColorName(quint32 seedColorValue);
    // The predefined colour's label, else "自定义 · #RRGGBB".
    static QString themeColorSummary(quint32 seedColorValue);
    QString summary() const { return themeColorSummary(seedColorValue()); }

    // Makes the option's colour the seed colour; the current one changes nothing.
    void choose(const AppThemeColorOption& option);
    // Asks for a colour and makes it the seed colour.
    void chooseCustom(ColorQuestion ask);

private:
    QCoro::Task<> runChooseCustom(ColorQuestion ask);
    void updateSeedColor(quint32 value);

    AppSettingsViewModel& m_settings;
};
