#pragma once

#include "models/app_theme_preference.h"
#include "widgets/common/hover_button.h"

#include <QList>
#include <QWidget>

// One choice of the theme mode bar; checked when it is the current one.
class ThemeModeOption final : public HoverButton {
    Q_OBJECT

public:
    explicit ThemeModeOption(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The theme mode bar: a rounded bar at most 360 wide holding "跟随系统", "浅色" and "深色" as
// equal options, the current one highlighted. Object names "settings-theme-mode-<storage
// value>".
class ThemeModeSelector final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 360;

    explicit ThemeModeSelector(QWidget* parent = nullptr);

    // The options with the preference each stands for, in the order of the preferences.
    const QList<std::pair<QAbstractButton*, AppThemePreference>>& options() const
    {
        return m_options;
    }

    // As wide as allowed; a narrower window narrows it.
    QSize sizeHint() const override { return {kMaxWidth, minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<std::pair<QAbstractButton*, AppThemePreference>> m_options;
};
