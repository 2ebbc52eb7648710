#pragma once

#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>

class AppSettingsViewModel;

// The emotion catalogue of the composer, shared by the whole program.
class ComposerEmotionCatalogController final : public ChangeNotifier {
    Q_OBJECT

public:
    using ChangeNotifier::ChangeNotifier;

    // Follows the custom catalogue file named in the settings.
    QCoro::Task<> bindSettingsViewModel(AppSettingsViewModel& settings)
    {
        m_settings = &settings;
        co_return;
    }

private:
    AppSettingsViewModel* m_settings = nullptr;
};
