#pragma once

#include "theme/app_icons.h"
#include "widgets/common/tappable_card.h"

#include <QWidget>

class ClampedLabel;
class QHBoxLayout;
class QLabel;
class SettingsSwitch;

// A row of a settings section: a leading view, a title, a subtitle and an optional trailing
// view, rounded 18. Its tap runs only while enabled.
class SettingsActionTile final : public TappableCard {
    Q_OBJECT

public:
    SettingsActionTile(QWidget* leading, const QString& title, const QString& subtitle,
                       QWidget* trailing = nullptr, QWidget* parent = nullptr);

    // A leading icon in the primary colour.
    static QWidget* icon(appIcons::Glyph glyph);
    // The chevron of a row that opens something.
    static QWidget* chevron();

    void setSubtitle(const QString& subtitle);
    QString subtitle() const;
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_subtitle;
};

// A row with a title, a subtitle and a switch at the end; a tap on the row toggles it.
class SettingsSwitchTile final : public QWidget {
    Q_OBJECT

public:
    SettingsSwitchTile(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    SettingsSwitch* toggle() const { return m_switch; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SettingsSwitch* m_switch;
};

// A thin line between rows.
QWidget* settingsDivider();
