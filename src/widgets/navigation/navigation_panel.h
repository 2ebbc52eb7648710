#pragma once

#include "widgets/navigation/navigation_destination_button.h"

#include <QList>
#include <QWidget>

class QBoxLayout;

// The navigation rail (a column at the side) or the navigation bar (a row at the bottom) with
// its destinations; exactly one of them is selected.
class NavigationPanel final : public QWidget {
    Q_OBJECT

public:
    using Placement = NavigationDestinationButton::Placement;

    static constexpr int kRailWidth = 80;
    static constexpr int kBarHeight = 80;

    explicit NavigationPanel(Placement placement, QWidget* parent = nullptr);

    Placement placement() const { return m_placement; }
    // Takes the icon widgets; the destination's index is its position.
    NavigationDestinationButton* addDestination(const QString& label, QWidget* icon,
                                                QWidget* selectedIcon);
    NavigationDestinationButton* destination(int index) const
    {
        return m_destinations.value(index);
    }
    int count() const { return int(m_destinations.size()); }
    void setSelectedIndex(int index);

Q_SIGNALS:
    void destinationSelected(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Placement m_placement;
    QBoxLayout* m_layout;
    QList<NavigationDestinationButton*> m_destinations;
};
