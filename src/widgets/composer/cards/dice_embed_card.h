#pragma once

#include "models/composer/pelorand_dice_embed_data.h"
#include "widgets/composer/cards/dice_quick_preset.h"

#include <QWidget>

#include <functional>

class DicePreviewRow;
class OutlinedTextField;
class QLabel;
class QLineEdit;
class QToolButton;
class QVariantAnimation;

// The card of a dice embed in the composer and in details bodies (key "composer-dice-embed").
// It shows the dice in the usual notation (2d6) and, unless read-only, lets the user set the
// number of dice and of faces by typing or with six quick presets. It never rolls: every record
// it reports has no results and no sum, and its count and faces are clamped by the record.
//
// Layout: a header (icon, "骰子", and "移除骰子" when not read-only and a remove callback is
// given), the preview row with the notation, and, unless read-only, the settings panel that the
// preview row opens and closes (the card grows and shrinks to it over 220 ms).
//
// The panel holds the fields "骰子总数" and "单个面数" (digits only); each change of a field
// that reads as a whole number reports the record with that value (an empty field or a number
// too long for 64 bits reports nothing). Enter, or the field losing the focus, shows the current
// record's values again. The presets write their values into both fields and report them.
// Whenever the card gets a record (setData), and after a preset or a reset, a field whose text
// differs from the value it should show gets that text with the caret at its end; a field that
// already shows it is left alone, so typing that matches the record is never disturbed.
//
// Object names: the remove button "composer-dice-remove-button", the preview row
// "composer-dice-settings-toggle" (only when not read-only), the panel
// "composer-dice-settings-panel", the fields "composer-dice-count-field" and
// "composer-dice-faces-field" (OutlinedTextField), the presets "composer-dice-preset-" + label.
class DiceEmbedCard final : public QWidget {
    Q_OBJECT

public:
    using ChangeHandler = std::function<void(const PelorandDiceEmbedData&)>;
    using RemoveHandler = std::function<void()>;

    // How long the panel takes to open or close.
    static constexpr int kSettingsAnimationMs = 220;

    DiceEmbedCard(PelorandDiceEmbedData data, bool readOnly, QWidget* parent = nullptr);

    const PelorandDiceEmbedData& data() const { return m_data; }
    bool isReadOnly() const { return m_readOnly; }
    bool isSettingsExpanded() const { return m_settingsExpanded; }

    // A new record for the live card: the notation follows and the fields are brought in step.
    void setData(const PelorandDiceEmbedData& data);
    void setOnChanged(ChangeHandler handler) { m_onChanged = std::move(handler); }
    void setOnRemove(RemoveHandler handler);

    // Opens or closes the settings panel; nothing when read-only.
    void toggleExpanded();

    QLineEdit* countEdit() const;
    QLineEdit* facesEdit() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildSettingsPanel();
    void updateCount(const QString& text);
    void updateFaces(const QString& text);
    void applyPreset(const DiceQuickPreset& preset);
    void resetFieldsToCurrentValues();
    // Brings both fields to the given values, leaving a field that shows its value untouched.
    void syncControllers(int count, int faces);
    void report(const PelorandDiceEmbedData& data);
    void animateSettings(bool expand);
    void applyStyle();

    PelorandDiceEmbedData m_data;
    bool m_readOnly;
    bool m_settingsExpanded = false;
    // onChanged runs: a record it hands back through setData is brought into the fields once it
    // has returned, not from inside the field's own change.
    bool m_reporting = false;
    bool m_syncPending = false;
    ChangeHandler m_onChanged;
    RemoveHandler m_onRemove;
    QLabel* m_title = nullptr;
    QWidget* m_iconBox = nullptr;
    QToolButton* m_removeButton = nullptr;
    DicePreviewRow* m_previewRow = nullptr;
    QWidget* m_reveal = nullptr;
    QLabel* m_presetCaption = nullptr;
    OutlinedTextField* m_countField = nullptr;
    OutlinedTextField* m_facesField = nullptr;
    QVariantAnimation* m_animation = nullptr;
};
