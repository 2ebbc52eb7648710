/*
 * Turns a press and release of the left button inside a thin strip into one call of the given
 * callback. The outer widget fixes the height and carries a name; a child that the resize handler
 * keeps as large as the strip does the mouse work.
 */
#include "widgets/composer/embeds/block_boundary_tap_target.h"

#include <QMouseEvent>

namespace {

// Takes every click on the strip (nothing under it sees it) and answers a press and release
// of the left button inside it.
class BoundaryTapDetector final : public QWidget {
public:
    BoundaryTapDetector(std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::IBeamCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // A press of another button clears the flag, so a later left release alone is no tap.
        m_pressed = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool tapped = m_pressed && event->button() == Qt::LeftButton &&
                            rect().contains(event->position().toPoint());
        // Reset before the callback runs, so each press gives at most one tap.
        m_pressed = false;
        event->accept();
        if (tapped && m_onTap) {
            m_onTap();
        }
    }

private:
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

} // namespace

BlockBoundaryTapTarget::BlockBoundaryTapTarget(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , m_detector(new BoundaryTapDetector(std::move(onTap), this))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BlockBoundaryTapTarget::setKeys(const QString& zoneKey, const QString& tapKey)
{
    setObjectName(zoneKey);
    m_detector->setObjectName(tapKey);
}

void BlockBoundaryTapTarget::resizeEvent(QResizeEvent*)
{
    m_detector->setGeometry(rect());
}
