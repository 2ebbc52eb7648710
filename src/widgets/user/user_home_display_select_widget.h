#pragma once

#include "models/user_home/user_home_enums.h"

#include <QList>
#include <QWidget>

class UserHomeDisplayOption;

// The tab selector of a user home: a rounded bar at most 520 wide holding "主贴", "回复" and
// "推荐" in equal shares. The selected option is filled with the primary container colour (the
// fill changes over 180 ms); each option is a checkable button for assistive tools. A tap on
// another option emits optionSelected(); a tap on the selected one does nothing. The page sets
// the selection from its view model.
class UserHomeDisplaySelectWidget final : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxBarWidth = 520;
    static constexpr int barHeight = 44;

    explicit UserHomeDisplaySelectWidget(QWidget* parent = nullptr);

    void setSelected(DisplayStatus status);
    DisplayStatus selected() const { return m_selected; }
    UserHomeDisplayOption* option(DisplayStatus status) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void optionSelected(DisplayStatus status);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect barRect() const;

    QList<UserHomeDisplayOption*> m_options;
    DisplayStatus m_selected = DisplayStatus::threads;
};
