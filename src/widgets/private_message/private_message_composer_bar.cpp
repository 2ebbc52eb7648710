/*
 * Builds the row a message is written in and the banner that can stand in its place. A click only
 * emits a signal: the draft stays in the field until clearDraft, and the controls stay enabled
 * until setSending reports a send. Each edit goes through one textChanged handler, which fits the
 * field's height, sets the buttons and then tells listeners. updateButtons derives the controls
 * from the two sending flags and the draft, so a change to any of these has to end in that call.
 */
#include "widgets/private_message/private_message_composer_bar.h"

#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/text_rules.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/glyph_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

#include <QToolButton>
#include <cmath>

namespace {

constexpr int kMaxLines = 4;

} // namespace

PrivateMessageComposerBar::PrivateMessageComposerBar(QWidget* parent)
    : QWidget(parent)
    , m_image(new QToolButton(this))
    , m_imageSpinner(new CircularSpinner(18, this))
    , m_field(new QPlainTextEdit(this))
    , m_send(new QPushButton(QStringLiteral("发送"), this))
    , m_sendSpinner(new CircularSpinner(16, m_send))
{
    setObjectName(QStringLiteral("private-message-composer"));
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_image->setObjectName(QStringLiteral("private-message-composer-image"));
    m_image->setToolTip(QStringLiteral("发送图片"));
    m_image->setAutoRaise(true);
    m_image->setIcon(appIcons::icon(appIcons::image, scheme.onSurfaceVariant, 22));
    m_image->setFixedSize(40, 40);
    m_imageSpinner->setStrokeWidth(2);
    m_imageSpinner->hide();
    m_field->setObjectName(QStringLiteral("private-message-composer-field"));
    m_field->setPlaceholderText(QStringLiteral("输入私信内容"));
    m_field->setFrameShape(QFrame::NoFrame);
    // Tab moves the focus on to the next control instead of entering a tab character into the
    // draft.
    m_field->setTabChangesFocus(true);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->viewport()->setAutoFillBackground(false);
    // The bar's rounded box is the field's outline: the field itself draws none.
    m_field->setProperty("embedded", true);
    m_send->setObjectName(QStringLiteral("private-message-composer-send"));
    m_send->setMinimumSize(72, 40);
    setButtonVariant(m_send, ButtonVariant::filled);
    m_sendSpinner->setStrokeWidth(2);
    m_sendSpinner->setColor(scheme.onPrimary);
    m_sendSpinner->hide();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(8);
    // All four sit on the bottom edge, so the buttons stay beside the last line as the field grows
    // upwards.
    row->addWidget(m_image, 0, Qt::AlignBottom);
    row->addWidget(m_imageSpinner, 0, Qt::AlignBottom);
    row->addWidget(m_field, 1, Qt::AlignBottom);
    row->addWidget(m_send, 0, Qt::AlignBottom);

    connect(m_image, &QToolButton::clicked, this, &PrivateMessageComposerBar::sendImageRequested);
    connect(m_send, &QPushButton::clicked, this, &PrivateMessageComposerBar::sendTextRequested);
    // draftChanged goes out last, so a listener finds the height and the buttons already matching
    // the new text.
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        fitFieldHeight();
        updateButtons();
        Q_EMIT draftChanged();
    });
    m_field->installEventFilter(this);
    m_field->viewport()->installEventFilter(this);
    // No textChanged has fired yet, so the empty field gets its one-line height and the send
    // button its disabled state from these two calls.
    fitFieldHeight();
    updateButtons();
}

bool PrivateMessageComposerBar::eventFilter(QObject* watched, QEvent* event)
{
    // The field's font, border and padding come from the style once it is polished, and its
    // lines from its width.
    if (watched == m_field &&
        (event->type() == QEvent::Show || event->type() == QEvent::Resize ||
         event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
        fitFieldHeight();
    }
    // The base filter returns false, so the field still handles the event itself.
    return QWidget::eventFilter(watched, event);
}

void PrivateMessageComposerBar::setSending(bool sendingText, bool sendingImage)
{
    // Both flags are replaced on each call. The busy state lasts until a call with both false;
    // nothing in the bar ends it.
    m_sendingText = sendingText;
    m_sendingImage = sendingImage;
    updateButtons();
}

QString PrivateMessageComposerBar::draft() const
{
    return m_field->toPlainText();
}

void PrivateMessageComposerBar::clearDraft()
{
    // Clearing a written draft runs the textChanged handler, which shrinks the field, disables the
    // send button and emits draftChanged.
    m_field->clear();
}

void PrivateMessageComposerBar::focusField()
{
    m_field->setFocus(Qt::OtherFocusReason);
}

void PrivateMessageComposerBar::updateButtons()
{
    const bool busy = m_sendingText || m_sendingImage;
    m_image->setEnabled(!busy);
    // The picture button and its spinner swap places in the row. The send button stays and only
    // loses its text, with its spinner drawn over it.
    m_image->setVisible(!m_sendingImage);
    m_imageSpinner->setVisible(m_sendingImage);
    m_field->setReadOnly(busy);
    m_field->setEnabled(!busy);
    m_send->setEnabled(!busy && !text::trimmed(draft()).isEmpty());
    m_send->setText(m_sendingText ? QString() : QStringLiteral("发送"));
    m_sendSpinner->setVisible(m_sendingText);
    // This spinner is a child of the button and in no layout, so it is centred by hand: in a
    // button of 72 by 40, a spinner of 16 by 16 goes to (28, 12).
    m_sendSpinner->move((m_send->width() - m_sendSpinner->width()) / 2,
                        (m_send->height() - m_sendSpinner->height()) / 2);
}

// Fixes the field's height to one to four lines of text, counted as they wrap at the present
// width. It therefore has to run again after a change of text, width, font or style.
void PrivateMessageComposerBar::fitFieldHeight()
{
    m_field->ensurePolished();
    const QFontMetrics metrics(m_field->font());
    int lines = 0;
    for (QTextBlock block = m_field->document()->begin(); block.isValid() && lines < kMaxLines;
         block = block.next()) {
        // A block that has not been laid out reports no lines and counts as one. The last block
        // added can overshoot: blocks of 3 and 2 lines give 5, which the clamp below brings back
        // to 4.
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    }
    lines = std::clamp(lines, 1, kMaxLines);
    // Beyond its lines the field holds its document's margin and its contents margins, which
    // carry the style's border and padding once it is polished.
    const int chrome = m_field->contentsMargins().top() + m_field->contentsMargins().bottom();
    // With a line spacing of 18, a document margin of 4 and no contents margins, one line gives 18
    // + 8 + 0 + 2 = 28 and four lines give 82.
    const int height = lines * metrics.lineSpacing() +
                       int(std::ceil(m_field->document()->documentMargin() * 2)) + chrome + 2;
    // A new height sends a Resize back through eventFilter into this method; that pass finds the
    // same height and stops here. The minimum is compared as well, because a height that merely
    // happens to match is not yet fixed.
    if (m_field->height() != height || m_field->minimumHeight() != height) {
        m_field->setFixedHeight(height);
    }
    // Up to four lines show whole; a longer draft scrolls inside them.
    m_field->setVerticalScrollBarPolicy(lines < kMaxLines ? Qt::ScrollBarAlwaysOff
                                                          : Qt::ScrollBarAsNeeded);
}

void PrivateMessageComposerBar::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(scheme.surface);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    // A pen of width 1 is centred on its path. The inset of half a pixel keeps the whole stroke
    // inside the widget: at a width of 300 the path runs from 0.5 to 299.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
}

PrivateMessageComposerUnavailableBanner::PrivateMessageComposerUnavailableBanner(
    const QString& message, QWidget* parent)
    : QWidget(parent)
    , m_message(message)
{
    setObjectName(QStringLiteral("private-message-composer-unavailable"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    row->addWidget(new GlyphIcon(
        appIcons::informationOutline, 20, [](const ColorScheme& s) { return s.onSurfaceVariant; },
        this));
    auto* label = new ClampedLabel(TextRole::bodyMedium, &ColorScheme::onSurfaceVariant, 3, this);
    label->setObjectName(QStringLiteral("private-message-composer-unavailable-text"));
    label->setDisplayText(message);
    row->addWidget(label, 1);
}

void PrivateMessageComposerUnavailableBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PelorandThemeContext::colorScheme(this).surfaceContainerHigh);
    // Without a pen there is no stroke to make room for, so the fill uses the full rectangle.
    painter.drawRoundedRect(QRectF(rect()), 16, 16);
}
