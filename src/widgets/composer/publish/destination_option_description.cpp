/*
 * Builds a short description from a wrapping line of text and, below it, a flow row holding a
 * tappable link word and the end of the sentence. A tap travels from the link label's event
 * handlers through its stored callback to the linkTapped signal, and nothing here acts on it
 * further. Fonts and colours are set in one styling step, handed to followTheme last because it
 * uses the labels made before it.
 */
#include "widgets/composer/publish/destination_option_description.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/theme_hook.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// A link word: a release over it after a press on it, or Enter or Space with the focus, taps
// it. Mouse presses stop here, so the card around it is not tapped as well.
class ExplanationLinkLabel final : public QLabel {
public:
    ExplanationLinkLabel(const QString& text, std::function<void()> onTap, QWidget* parent)
        : QLabel(text, parent)
        , m_onTap(std::move(onTap))
    {
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(text);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // A press of another button clears the flag, so left down, right down, left up is not a
        // tap.
        m_pressed = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        const bool tapped = m_pressed && event->button() == Qt::LeftButton &&
                            rect().contains(event->position().toPoint());
        // Cleared before the callback runs, so a callback that spins the event loop finds no press
        // still pending.
        m_pressed = false;
        if (tapped) {
            m_onTap();
        }
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
            event->key() == Qt::Key_Space) {
            event->accept();
            m_onTap();
            return;
        }
        // Other keys go to the base class, so that Escape, say, can still travel up to the dialog.
        QLabel::keyPressEvent(event);
    }

private:
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

} // namespace

DestinationOptionDescription::DestinationOptionDescription(TextRole textRole, QWidget* parent)
    : QWidget(parent)
    , m_textRole(textRole)
{
    m_line = new QLabel(QStringLiteral("通常是崩崩崩无关内容。"), this);
    m_line->setWordWrap(true);
    m_line->setTextFormat(Qt::PlainText);
    auto* row = new QWidget(this);
    // The callback captures this, which owns row and through it the link, so the link cannot
    // outlast its target.
    m_link = new ExplanationLinkLabel(
        QStringLiteral("理论上说"), [this] { Q_EMIT linkTapped(); }, row);
    m_link->setObjectName(QStringLiteral("thread_publish_destination_theater_explanation_link"));
    m_rest = new QLabel(QStringLiteral("不会被推到首页"), row);
    m_rest->setTextFormat(Qt::PlainText);
    auto* flow = new FlowLayout(row, 0, 2);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(m_link);
    flow->addWidget(m_rest);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_line);
    layout->addWidget(row);
    followTheme(this, [this] { applyStyle(); });
}

void DestinationOptionDescription::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    const QFont font = PelorandThemeContext::font(this, m_textRole);
    for (QLabel* label : {m_line, m_rest}) {
        label->setFont(font);
        setTextColor(label, scheme.onSurfaceVariant);
    }
    // The underline goes on a copy, so the two plain labels keep the theme's font.
    QFont linkFont = font;
    linkFont.setUnderline(true);
    m_link->setFont(linkFont);
    setTextColor(m_link, scheme.primary);
}
