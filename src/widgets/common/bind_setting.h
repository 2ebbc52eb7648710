#pragma once

#include "utils/detach.h"
#include "viewModels/settings/app_settings_view_model.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QButtonGroup>
#include <QComboBox>
#include <QList>
#include <QObject>
#include <QtMath>

#include <memory>
#include <type_traits>
#include <utility>

// Binds a control of a settings screen to one field of the settings in one call:
//
//     bindSetting<AppSettingsField::generateJumpLogs>(jumpLogsSwitch, settings);
//     bindSetting<AppSettingsField::contentFontScale>(contentScaleSlider, settings, 100);
//     bindSetting<AppSettingsField::videoUploadConfigRefreshIntervalHours>(
//         intervalBox, settings, {6, 12, 24, 72, 168});
//     bindSetting<AppSettingsField::themePreference>(
//         {{systemChip, AppThemePreference::system}, {darkChip, AppThemePreference::dark}},
//         settings);
//
// The control shows the current value at once and then follows changes of that field only (a
// change the view model normalised shows as normalised). Every change of the control calls the
// field's update straight away, a slider on every step while it is dragged; there is no apply
// button. A failed save is logged. The binding lasts as long as the control and the view model.

namespace bindSettingDetail {

// Set while the binding itself moves the control, so that the move is not taken for the user's.
using Echo = std::shared_ptr<bool>;

template <AppSettingsField F>
void update(AppSettingsViewModel& settings, const QObject* control, AppSettingsFieldType<F> value)
{
    detach(settings.update<F>(std::move(value)), control, QStringLiteral("change a setting"));
}

// Calls show(value) now and whenever field F changes, while the control lives.
template <AppSettingsField F, typename Show>
void follow(AppSettingsViewModel& settings, QObject* control, const Echo& echo, Show show)
{
    const auto showCurrent = [&settings, echo, show] {
        *echo = true;
        show(settings.settings().value<F>());
        *echo = false;
    };
    showCurrent();
    QObject::connect(&settings, &AppSettingsViewModel::fieldsChanged, control,
                     [showCurrent](AppSettingsFieldSet fields) {
                         if (fields.contains(F)) {
                             showCurrent();
                         }
                     });
}

// Shows the choice at index, or none when it is -1, in an exclusive group.
void checkChoice(QButtonGroup* group, int index);

} // namespace bindSettingDetail

// A switch: a checkable button (it is made checkable) on a flag.
template <AppSettingsField F>
void bindSetting(QAbstractButton* toggle, AppSettingsViewModel& settings)
{
    static_assert(std::is_same_v<AppSettingsFieldType<F>, bool>, "a switch binds a flag");
    using namespace bindSettingDetail;
    const auto echo = std::make_shared<bool>(false);
    toggle->setCheckable(true);
    follow<F>(settings, toggle, echo, [toggle](bool on) { toggle->setChecked(on); });
    QObject::connect(toggle, &QAbstractButton::toggled, &settings,
                     [&settings, toggle, echo](bool on) {
                         if (!*echo && on != settings.settings().value<F>()) {
                             update<F>(settings, toggle, on);
                         }
                     });
}

// A slider on a whole number, position for value.
template <AppSettingsField F>
void bindSetting(QAbstractSlider* slider, AppSettingsViewModel& settings)
{
    static_assert(std::is_same_v<AppSettingsFieldType<F>, int>,
                  "a slider without steps per unit binds a whole number");
    using namespace bindSettingDetail;
    const auto echo = std::make_shared<bool>(false);
    follow<F>(settings, slider, echo, [slider](int value) { slider->setValue(value); });
    QObject::connect(slider, &QAbstractSlider::valueChanged, &settings,
                     [&settings, slider, echo](int position) {
                         if (!*echo && position != settings.settings().value<F>()) {
                             update<F>(settings, slider, position);
                         }
                     });
}

// A slider on a fraction: position = value x stepsPerUnit, rounded (100 steps for a scale from
// 0.85 to 1.35 make positions 85 to 135).
template <AppSettingsField F>
void bindSetting(QAbstractSlider* slider, AppSettingsViewModel& settings, int stepsPerUnit)
{
    static_assert(std::is_same_v<AppSettingsFieldType<F>, double>,
                  "a slider with steps per unit binds a fraction");
    using namespace bindSettingDetail;
    const auto echo = std::make_shared<bool>(false);
    follow<F>(settings, slider, echo, [slider, stepsPerUnit](double value) {
        slider->setValue(qRound(value * stepsPerUnit));
    });
    QObject::connect(slider, &QAbstractSlider::valueChanged, &settings,
                     [&settings, slider, echo, stepsPerUnit](int position) {
                         if (!*echo &&
                             position != qRound(settings.settings().value<F>() * stepsPerUnit)) {
                             update<F>(settings, slider, double(position) / stepsPerUnit);
                         }
                     });
}

// A combo box whose item i stands for values[i]; a value that is none of them shows no item.
template <AppSettingsField F>
void bindSetting(QComboBox* choice, AppSettingsViewModel& settings,
                 QList<AppSettingsFieldType<F>> values)
{
    using namespace bindSettingDetail;
    const auto echo = std::make_shared<bool>(false);
    follow<F>(settings, choice, echo, [choice, values](const AppSettingsFieldType<F>& value) {
        choice->setCurrentIndex(int(values.indexOf(value)));
    });
    QObject::connect(choice, &QComboBox::currentIndexChanged, &settings,
                     [&settings, choice, echo, values](int index) {
                         if (!*echo && index >= 0 && index < values.size() &&
                             !(values[index] == settings.settings().value<F>())) {
                             update<F>(settings, choice, values[index]);
                         }
                     });
}

// A group of choice chips or other buttons, each standing for one value; they are made checkable
// and exclusive, and a value that is none of them checks none.
template <AppSettingsField F>
void bindSetting(const QList<std::pair<QAbstractButton*, AppSettingsFieldType<F>>>& choices,
                 AppSettingsViewModel& settings)
{
    using namespace bindSettingDetail;
    using Value = AppSettingsFieldType<F>;
    if (choices.isEmpty()) {
        return;
    }
    QList<Value> values;
    auto* group = new QButtonGroup(choices.constFirst().first);
    for (const auto& [button, value] : choices) {
        button->setCheckable(true);
        group->addButton(button, int(values.size()));
        values.append(value);
    }
    const auto echo = std::make_shared<bool>(false);
    follow<F>(settings, group, echo, [group, values](const Value& value) {
        checkChoice(group, int(values.indexOf(value)));
    });
    QObject::connect(group, &QButtonGroup::idToggled, &settings,
                     [&settings, group, echo, values](int index, bool checked) {
                         if (!*echo && checked &&
                             !(values[index] == settings.settings().value<F>())) {
                             update<F>(settings, group, values[index]);
                         }
                     });
}
