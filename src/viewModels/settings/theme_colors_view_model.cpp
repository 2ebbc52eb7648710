/*
 * Reads the seed colour from the shared settings, matches it against the predefined colours for
 * names and selection, and sends new choices back there. No colour is stored here: a choice goes
 * through updateSeedColor() to the settings, whose fieldsChanged() signal then makes this object
 * notify its own listeners.
 */
#include "viewModels/settings/theme_colors_view_model.h"

#include "utils/detach.h"
#include "viewModels/settings/app_settings_view_model.h"

#include <QPointer>

ThemeColorsViewModel::ThemeColorsViewModel(AppSettingsViewModel& settings, QObject* parent)
    : ChangeNotifier(parent)
    , m_settings(settings)
{
    // fieldsChanged() is used rather than changed() so that other settings do not refresh the
    // colour view.
    connect(&settings, &AppSettingsViewModel::fieldsChanged, this,
            [this](AppSettingsFieldSet fields) {
                if (fields.contains(AppSettingsField::seedColorValue)) {
                    notifyListeners();
                }
            });
}

quint32 ThemeColorsViewModel::seedColorValue() const
{
    return m_settings.settings().seedColorValue();
}

std::optional<AppThemeColorOption> ThemeColorsViewModel::selectedOption() const
{
    return findPredefinedThemeColorOptionByValue(seedColorValue());
}

bool ThemeColorsViewModel::isSelected(const AppThemeColorOption& option) const
{
    return seedColorValue() == option.value;
}

QString ThemeColorsViewModel::themeColorName(quint32 seedColorValue)
{
    const auto option = findPredefinedThemeColorOptionByValue(seedColorValue);
    return option ? option->label : customLabel;
}

QString ThemeColorsViewModel::themeColorSummary(quint32 seedColorValue)
{
    if (const auto option = findPredefinedThemeColorOptionByValue(seedColorValue)) {
        return option->label;
    }
    // The mask drops the alpha byte and the padding keeps six digits: 0xFF0A1B2C gives "#0A1B2C".
    return customLabel + QStringLiteral(" · #") +
           QStringLiteral("%1").arg(seedColorValue & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

void ThemeColorsViewModel::choose(const AppThemeColorOption& option)
{
    updateSeedColor(option.value);
}

void ThemeColorsViewModel::chooseCustom(ColorQuestion ask)
{
    detach(runChooseCustom(std::move(ask)), this, QStringLiteral("choose a custom theme colour"));
}

QCoro::Task<> ThemeColorsViewModel::runChooseCustom(ColorQuestion ask)
{
    QPointer<ThemeColorsViewModel> guard(this);
    const std::optional<quint32> chosen = co_await ask(seedColorValue());
    if (!guard || isDisposed() || !chosen) {
        co_return;
    }
    // Compared there with the seed colour as it is after the question, not with the one passed to
    // ask.
    updateSeedColor(*chosen);
}

void ThemeColorsViewModel::updateSeedColor(quint32 value)
{
    if (isDisposed() || value == seedColorValue()) {
        return;
    }
    detach(m_settings.updateSeedColor(value), this, QStringLiteral("change the theme colour"));
}
