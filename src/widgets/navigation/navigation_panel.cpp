#include "widgets/navigation/navigation_panel.h"

#include "theme/pelorand_theme_context.h"

#include <QBoxLayout>
#include <QPainter>

NavigationPanel::NavigationPanel(Placement placement, QWidget* parent)
    : QWidget(parent)
    , m_placement(placement)
{
    if (placement == Placement::rail) {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 20, 0, 20);
        m_layout->setSpacing(4);
        m_layout->addStretch(1);
        setFixedWidth(kRailWidth);
    } else {
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(8, 0, 8, 0);
        m_layout->setSpacing(8);
        setFixedHeight(kBarHeight);
    }
}

NavigationDestinationButton* NavigationPanel::addDestination(const QString& label, QWidget* icon,
                                                             QWidget* selectedIcon)
{
    const int index = int(m_destinations.size());
    auto* button = new NavigationDestinationButton(m_placement, label, icon, selectedIcon, this);
    button->setObjectName((m_placement == Placement::rail
                               ? QStringLiteral("navigation-rail-destination-")
                               : QStringLiteral("navigation-bar-destination-")) +
                          QString::number(index));
    connect(button, &QAbstractButton::clicked, this,
            [this, index] { Q_EMIT destinationSelected(index); });
    if (m_placement == Placement::rail) {
        // Destinations sit at the top, above the stretch.
        m_layout->insertWidget(index, button, 0, Qt::AlignHCenter);
    } else {
        m_layout->addWidget(button, 1);
    }
    m_destinations.append(button);
    return button;
}

void NavigationPanel::setSelectedIndex(int index)
{
    for (int i = 0; i < m_destinations.size(); ++i) {
        m_destinations.at(i)->setChecked(i == index);
    }
}

void NavigationPanel::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.fillRect(rect(), m_placement == Placement::rail ? scheme.surfaceContainerLow
                                                            : scheme.surfaceContainer);
}
