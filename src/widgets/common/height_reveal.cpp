/*
 * Reports a fraction of the panel's height to the layout, while the panel keeps its full height
 * and is clipped by this widget. Changing the fraction asks for a new layout, and the resize that
 * follows places the panel again.
 */
#include "widgets/common/height_reveal.h"

#include <QEvent>

#include <cmath>

HeightReveal::HeightReveal(QWidget* panel, QWidget* parent)
    : QWidget(parent)
    , m_panel(panel)
{
    m_panel->setParent(this);
    // Not Fixed: that would cap the height at the size hint's, not the height for the width
    // (a panel that wraps onto further rows when narrow).
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    hide();
}

void HeightReveal::setOpenness(double openness)
{
    m_openness = openness;
    setVisible(openness > 0);
    updateGeometry();
}

int HeightReveal::heightForWidth(int width) const
{
    // At openness 0.25 a panel 90 high gives 22.5, rounded to 23.
    return int(std::lround(m_openness * panelHeight(width)));
}

QSize HeightReveal::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : m_panel->sizeHint().width();
    return {m_panel->sizeHint().width(), heightForWidth(width)};
}

QSize HeightReveal::minimumSizeHint() const
{
    return {m_panel->minimumSizeHint().width(), 0};
}

bool HeightReveal::event(QEvent* event)
{
    // A change in the panel may leave this widget's own size as it is, and then no resize would
    // come to place the panel.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void HeightReveal::resizeEvent(QResizeEvent* event)
{
    place();
    QWidget::resizeEvent(event);
}

int HeightReveal::panelHeight(int width) const
{
    return m_panel->hasHeightForWidth() ? m_panel->heightForWidth(width)
                                        : m_panel->sizeHint().height();
}

void HeightReveal::place()
{
    m_panel->setGeometry(0, 0, width(), panelHeight(width()));
}
