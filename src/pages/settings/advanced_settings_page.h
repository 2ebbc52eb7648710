#pragma once

#include "theme/app_icons.h"
#include "widgets/common/page_scaffold.h"

#include <QPointer>

class AdvancedSettingsViewModel;
class AppContext;
class AppSettingsViewModel;
class JumpLogDirectoryTile;
class QLabel;
class QSlider;
class QVBoxLayout;
class SettingsActionTile;

// The advanced settings at "/me/settings/advanced": the API version fragment, the custom emotion
// catalogue file with its download and picture cache, the video configuration interval, the
// reply locator's sliders and switches with the jump log folder, and the clearing of the reply
// locate cache. It renders AdvancedSettingsViewModel, asks its questions in dialogs and shows its
// outcomes in the snack bar.
class AdvancedSettingsPage final : public PageScaffold {
    Q_OBJECT

public:
    AdvancedSettingsPage(AppContext& context, QWidget* parent = nullptr);
    ~AdvancedSettingsPage() override;

    AdvancedSettingsViewModel* viewModel() const { return m_model; }

private:
    QWidget* buildApiCard();
    QWidget* buildEmotionCard();
    QWidget* buildIntervalCard();
    QWidget* buildSliderCard(const QString& key, appIcons::Glyph icon, const QString& title,
                             const QString& line, const QString& defaultLine, QSlider* slider,
                             QLabel*& value);
    QWidget* buildSwitchCard();
    QWidget* buildCacheCard();
    void sync();

    AppSettingsViewModel& m_settings;
    AdvancedSettingsViewModel* m_model;
    SettingsActionTile* m_apiTile = nullptr;
    SettingsActionTile* m_emotionFileTile = nullptr;
    SettingsActionTile* m_emotionUpdateTile = nullptr;
    QLabel* m_intervalValue = nullptr;
    QSlider* m_budget = nullptr;
    QSlider* m_stride = nullptr;
    QSlider* m_cacheLimit = nullptr;
    QLabel* m_budgetValue = nullptr;
    QLabel* m_strideValue = nullptr;
    QLabel* m_cacheValue = nullptr;
    QVBoxLayout* m_switchColumn = nullptr;
    QPointer<JumpLogDirectoryTile> m_jumpLogTile;
};
