/*
 * Asks a yes-or-no question in a card of fixed width and gives the answer as a bool task. The
 * constructor builds the labels and buttons, puts a message that is not empty into a scroll area
 * and registers applyStyle for theme changes. ask opens the dialog and turns its finish code into
 * the answer. New fonts from applyStyle reach the scroll area as FontChange events, which make it
 * measure the message again.
 */
#include "widgets/common/confirm_dialog.h"

#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/dialog_finish_waiter.h"
#include "widgets/common/theme_hook.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kCardWidth = 360;
constexpr int kCardPadding = 24;
constexpr int kMinimumMessageLines = 3;

// The message at its full height when the window has room, else in as many lines as fit,
// scrolling.
class MessageScrollArea final : public QScrollArea {
public:
    MessageScrollArea(QLabel* message, QWidget* parent)
        : QScrollArea(parent)
        , m_message(message)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setWidget(message);
        viewport()->setAutoFillBackground(false);
        message->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
        message->installEventFilter(this);
    }

    QSize sizeHint() const override
    {
        // The width inside the card's padding: 360 - 2 * 24 = 312. The wrapped height is measured
        // at this width.
        const int width = kCardWidth - 2 * kCardPadding;
        return {width, m_message->heightForWidth(width)};
    }

    QSize minimumSizeHint() const override
    {
        const int lines = m_message->fontMetrics().lineSpacing() * kMinimumMessageLines;
        // Three lines, or the whole message when it is shorter, so a one-line message does not ask
        // for empty space.
        return {0, qMin(lines, sizeHint().height())};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // Decided before the base class handles the resize, and from the outer size, which a
        // visible scroll bar does not reduce.
        updateScrollBar(size());
        QScrollArea::resizeEvent(event);
    }

    // A font set after a theme switch changes the message's height.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_message && event->type() == QEvent::FontChange) {
            updateScrollBar(size());
            // The size hints depend on the font, so the layout has to ask for them again.
            updateGeometry();
        }
        // QScrollArea filters its widget's events itself to keep the scroll range right, so they
        // must be passed on.
        return QScrollArea::eventFilter(watched, event);
    }

private:
    // The scroll bar shows only when the message at the full width does not fit, so a bar left
    // over from a smaller size cannot narrow the message into needing it.
    void updateScrollBar(QSize area)
    {
        const bool fits = area.height() >= m_message->heightForWidth(area.width());
        setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    }

    QLabel* m_message;
};

} // namespace

ConfirmDialog::ConfirmDialog(const Texts& texts, const QString& name, QWidget* parent)
    : AppDialog(parent)
{
    setObjectName(name + QStringLiteral("-dialog"));
    setWindowTitle(texts.title);
    card()->setFixedWidth(kCardWidth);

    m_title = new QLabel(texts.title, card());
    m_title->setObjectName(name + QStringLiteral("-title"));
    m_message = new QLabel(texts.message, card());
    m_message->setObjectName(name + QStringLiteral("-message"));
    m_message->setWordWrap(true);
    // Plain text shows any markup in a title or message literally instead of rendering it.
    for (QLabel* label : {m_title, m_message}) {
        label->setTextFormat(Qt::PlainText);
    }

    m_cancel = new QPushButton(texts.cancelLabel, card());
    m_cancel->setObjectName(name + QStringLiteral("-cancel-button"));
    setButtonVariant(m_cancel, ButtonVariant::text);
    m_confirm = new QPushButton(texts.confirmLabel, card());
    m_confirm->setObjectName(name + QStringLiteral("-confirm-button"));
    setButtonVariant(m_confirm, ButtonVariant::filled);
    // Enter confirms.
    m_confirm->setDefault(true);
    for (QPushButton* button : {m_cancel, m_confirm}) {
        button->setCursor(Qt::PointingHandCursor);
    }
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);

    cardLayout()->addWidget(m_title);
    // The message label is created even when empty, as applyStyle uses it without a check.
    if (texts.message.isEmpty()) {
        // A question that stands alone: no empty lines under the title.
        m_message->hide();
    } else {
        cardLayout()->addWidget(new MessageScrollArea(m_message, card()), 1);
    }
    cardLayout()->addSpacing(8);
    cardLayout()->addLayout(buttons);
    // Comes after both labels are created, as applyStyle dereferences them.
    followTheme(this, [this] { applyStyle(); });
}

void ConfirmDialog::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_title->setFont(PelorandThemeContext::font(this, TextRole::headlineSmall));
    setTextColor(m_title, scheme.onSurface);
    m_message->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
    setTextColor(m_message, scheme.onSurfaceVariant);
}

QCoro::Task<bool> ConfirmDialog::ask(QWidget* context, Texts texts, QString name)
{
    auto* dialog = new ConfirmDialog(texts, name, context);
    // The dialog deletes itself once closed, so the continuation below captures nothing of it and
    // relies on the finish code alone.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // A missing code counts as not confirmed, the same as a rejection.
    return DialogFinishWaiter::wait(dialog).then(
        [](std::optional<int> result) { return result && *result == QDialog::Accepted; });
}
