#pragma once

#include "widgets/common/page_scaffold.h"

class AppContext;
class AppSettingsViewModel;
class NotchedSection;
class QLabel;
class SettingsActionTile;
class SettingsPageViewModel;
class TextPreviewCard;
class ThemeColorEntryChip;
class ThemeColorPreviewDot;

// The settings at "/me/settings": appearance, font scales with their preview, image factors,
// message badges, reading, replies, save folders, the about and advanced entries with the reset,
// and, while signed in, the log-out. Each control is bound to its setting and changes it at
// once; the page renders SettingsPageViewModel, forwards taps, asks its questions in dialogs
// and shows its sentences in the snack bar.
class SettingsPage final : public PageScaffold {
    Q_OBJECT

public:
    SettingsPage(AppContext& context, QWidget* parent = nullptr);
    ~SettingsPage() override;

    SettingsPageViewModel* viewModel() const { return m_model; }

private:
    QWidget* buildAppearance();
    QWidget* buildFontScales();
    QWidget* buildImages();
    QWidget* buildMessages();
    QWidget* buildReading();
    QWidget* buildReply();
    QWidget* buildSaving();
    QWidget* buildAbout();
    QWidget* buildAccount();
    QWidget* switchRow(const QString& key, const QString& title, const QString& subtitle);
    void sync();
    void syncPreview();

    AppSettingsViewModel& m_settings;
    SettingsPageViewModel* m_model;
    ThemeColorPreviewDot* m_colorDot = nullptr;
    SettingsActionTile* m_colorTile = nullptr;
    ThemeColorEntryChip* m_colorChip = nullptr;
    TextPreviewCard* m_preview = nullptr;
    QLabel* m_refreshSummary = nullptr;
    SettingsActionTile* m_imageFolder = nullptr;
    SettingsActionTile* m_videoFolder = nullptr;
    NotchedSection* m_account = nullptr;
};
