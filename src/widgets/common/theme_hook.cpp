#include "widgets/common/theme_hook.h"

#include <QEvent>
#include <QPalette>
#include <QTimer>
#include <QWidget>

namespace {

// Watches one widget from inside it, as its child.
class ThemeFollower final : public QObject {
public:
    ThemeFollower(QWidget* widget, std::function<void()> apply)
        : QObject(widget)
        , m_apply(std::move(apply))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent()) {
            return false;
        }
        // Changes that apply makes to the widget itself do not count. A hidden widget is
        // restyled when it is shown again, with the theme current then.
        if (isThemeChangeEvent(event) && !m_applying) {
            if (static_cast<QWidget*>(watched)->isVisible()) {
                schedule();
            } else {
                m_missed = true;
            }
        } else if (event->type() == QEvent::Show && m_missed) {
            schedule();
        }
        return false;
    }

private:
    void schedule()
    {
        m_missed = false;
        if (m_pending) {
            return;
        }
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            m_applying = true;
            m_apply();
            m_applying = false;
        });
    }

    std::function<void()> m_apply;
    bool m_missed = false;
    bool m_pending = false;
    bool m_applying = false;
};

} // namespace

bool isThemeChangeEvent(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::ThemeChange:
        return true;
    default:
        return false;
    }
}

void followTheme(QWidget* widget, std::function<void()> apply)
{
    if (!widget || !apply) {
        return;
    }
    apply();
    new ThemeFollower(widget, std::move(apply));
}

void setTextColor(QWidget* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    // A label inside a button takes the button's background role, and with it the button
    // text colour as its foreground; one inside a text view (a card in the composer's editor)
    // takes the view's base role, and with it the text colour.
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}
