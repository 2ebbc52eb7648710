/*
 * Builds a loading block and an error block once, then only shows, hides and restyles them. Each
 * show method stores the state and any texts it takes, then calls applyState, which works out what
 * is visible from the state and the empty texts and goes on to applyStyle for fonts and colours.
 * The alignment is fixed at construction and decides the layout. Loading and end share one label.
 */
#include "widgets/common/inline_state_row.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/theme_hook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kCenterSpinner = 22;
constexpr int kLeadingSpinner = 20;
constexpr int kErrorIconSize = 22;
constexpr int kButtonIconSize = 18;

} // namespace

InlineStateRow::InlineStateRow(Alignment alignment, QWidget* parent)
    : QWidget(parent)
    , m_alignment(alignment)
    , m_spinner(
          new CircularSpinner(alignment == Alignment::center ? kCenterSpinner : kLeadingSpinner))
    , m_text(new QLabel)
    , m_title(new QLabel)
    , m_message(new QLabel)
    , m_retry(new QPushButton(QStringLiteral("重试")))
    , m_loadingRow(new QWidget(this))
    , m_errorBlock(new QWidget(this))
{
    const bool centered = alignment == Alignment::center;
    if (centered) {
        m_spinner->setStrokeWidth(2.5);
    }
    m_text->setWordWrap(true);
    m_title->setWordWrap(true);
    m_message->setWordWrap(true);
    // Set only at the start: applyStyle leaves the variant alone, so a later setRetryVariant
    // lasts.
    setButtonVariant(m_retry, centered ? ButtonVariant::text : ButtonVariant::outlined);
    m_retry->setCursor(Qt::PointingHandCursor);
    // The row does not change state on a click; the error stays until the owner calls another show
    // method.
    connect(m_retry, &QPushButton::clicked, this, &InlineStateRow::retryRequested);

    // The spinner and its text: one above the other when centred, side by side when leading.
    QBoxLayout* loading = centered ? static_cast<QBoxLayout*>(new QVBoxLayout(m_loadingRow))
                                   : static_cast<QBoxLayout*>(new QHBoxLayout(m_loadingRow));
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(centered ? 4 : 12);
    // The parts were made without a parent. Each needs one before applyState shows it, or it would
    // open as a window of its own.
    m_spinner->setParent(m_loadingRow);
    m_text->setParent(m_loadingRow);
    if (centered) {
        m_text->setAlignment(Qt::AlignCenter);
        loading->addWidget(m_spinner, 0, Qt::AlignHCenter);
        loading->addWidget(m_text);
    } else {
        loading->addWidget(m_spinner);
        loading->addWidget(m_text, 1);
    }

    auto* error = new QVBoxLayout(m_errorBlock);
    error->setContentsMargins(0, 0, 0, 0);
    error->setSpacing(centered ? 4 : 6);
    m_title->setParent(m_errorBlock);
    m_message->setParent(m_errorBlock);
    m_retry->setParent(m_errorBlock);
    if (centered) {
        m_title->setAlignment(Qt::AlignCenter);
        m_message->setAlignment(Qt::AlignCenter);
        error->addWidget(m_title);
        error->addWidget(m_message);
        error->addWidget(m_retry, 0, Qt::AlignHCenter);
    } else {
        // Only the leading layout has an icon. When centred m_icon stays null, so code that uses
        // it must check the alignment first.
        m_icon = new QLabel(m_errorBlock);
        m_icon->setFixedSize(kErrorIconSize, kErrorIconSize);
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        header->addWidget(m_icon);
        header->addWidget(m_title, 1);
        error->addLayout(header);
        error->addWidget(m_message);
        // Adds to the layout's spacing of 6, so the button stands 12 below what is above it.
        error->addSpacing(6);
        error->addWidget(m_retry, 0, Qt::AlignLeft);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_loadingRow);
    layout->addWidget(m_errorBlock);
    // Must follow the creation of every part, m_icon included, since it runs applyStyle as well.
    // The state is still idle, so both blocks start hidden.
    applyState();
    followTheme(this, [this] { applyStyle(); });
}

void InlineStateRow::showIdle()
{
    m_state = State::idle;
    applyState();
}

void InlineStateRow::showLoading(const QString& text)
{
    m_state = State::loading;
    // The default empty text also clears an earlier one, so after showEnd with a text a plain
    // showLoading shows the spinner alone.
    m_text->setText(text);
    applyState();
}

void InlineStateRow::showError(const QString& title, const QString& message)
{
    m_state = State::error;
    m_title->setText(title);
    // Without a message, that of the previous failure is cleared and its label hidden.
    m_message->setText(message);
    applyState();
}

void InlineStateRow::showEnd(const QString& text)
{
    m_state = State::end;
    m_text->setText(text);
    applyState();
}

void InlineStateRow::setRetryText(const QString& text)
{
    m_retry->setText(text);
}

void InlineStateRow::setRetryVariant(ButtonVariant variant)
{
    setButtonVariant(m_retry, variant);
}

void InlineStateRow::setSpinnerDiameter(int diameter)
{
    m_spinner->setFixedSize(diameter, diameter);
}

void InlineStateRow::applyState()
{
    const bool loading = m_state == State::loading;
    const bool end = m_state == State::end;
    // Loading needs the row even without a text, for its spinner; at the end an empty text would
    // leave nothing to show in it.
    m_loadingRow->setVisible(loading || (end && !m_text->text().isEmpty()));
    m_spinner->setVisible(loading);
    // A hidden label takes no spacing in the layout, so a spinner alone has no gap after it.
    m_text->setVisible(!m_text->text().isEmpty());
    m_errorBlock->setVisible(m_state == State::error);
    m_message->setVisible(!m_message->text().isEmpty());
    applyStyle();
}

void InlineStateRow::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    const bool centered = m_alignment == Alignment::center;
    m_text->setFont(
        PelorandThemeContext::font(this, centered ? TextRole::bodySmall : TextRole::bodyMedium));
    setTextColor(m_text, scheme.onSurfaceVariant);
    if (centered) {
        m_title->setFont(PelorandThemeContext::font(this, TextRole::bodySmall));
        setTextColor(m_title, scheme.error);
    } else {
        QFont bold = PelorandThemeContext::font(this, TextRole::titleSmall);
        bold.setWeight(QFont::Bold);
        m_title->setFont(bold);
        setTextColor(m_title, scheme.onSurface);
        // The colour is fixed in the pixmap, so a new one is made each time the style is applied.
        m_icon->setPixmap(appIcons::icon(appIcons::alertCircleOutline, scheme.error, kErrorIconSize)
                              .pixmap(kErrorIconSize, kErrorIconSize));
    }
    m_message->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
    setTextColor(m_message, scheme.onSurfaceVariant);
    // The icon takes the primary colour whichever variant the button has.
    m_retry->setIcon(appIcons::icon(appIcons::refresh, scheme.primary, kButtonIconSize));
}
