/*
 * Paints a themed gradient box and stacks a spinner or icon above a wrapped label in its centre.
 * setShowProgress() is the one switch between the two signs; the constructor runs it too, so that
 * they never both show. Colours are looked up in paintEvent() on each paint, while the label's
 * font and colour are set by applyStyle(), which is handed to the theme hook. The box reports a
 * height that follows from its width alone, whatever the label needs.
 */
#include "widgets/composer/video/composer_video_fallback.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/glyph_icon.h"
#include "widgets/common/theme_hook.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kSpinnerSize = 24;
constexpr double kSpinnerStroke = 2.2;
constexpr int kIconSize = 30;
constexpr int kGap = 10;
constexpr int kSpace = 16;

} // namespace

ComposerVideoFallback::ComposerVideoFallback(const QString& label, bool showProgress,
                                             QWidget* parent)
    : QWidget(parent)
    , m_showProgress(showProgress)
    , m_spinner(new CircularSpinner(kSpinnerSize, this))
    , m_icon(new GlyphIcon(
          appIcons::video, kIconSize, [](const ColorScheme& scheme) { return scheme.primary; },
          this))
    , m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("composer-video-fallback"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_spinner->setObjectName(QStringLiteral("composer-video-fallback-spinner"));
    m_spinner->setStrokeWidth(kSpinnerStroke);
    m_icon->setObjectName(QStringLiteral("composer-video-fallback-icon"));
    m_label->setObjectName(QStringLiteral("composer-video-fallback-label"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setText(label);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpace, kSpace, kSpace, kSpace);
    layout->setSpacing(kGap);
    // Equal stretches above and below keep the group in the vertical centre; a hidden spinner or
    // icon takes no room in the layout.
    layout->addStretch(1);
    layout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_label);
    layout->addStretch(1);
    setShowProgress(showProgress);
    followTheme(this, [this] { applyStyle(); });
}

void ComposerVideoFallback::setLabel(const QString& label)
{
    m_label->setText(label);
}

// Spinner and icon get opposite visibility, so exactly one of them has a place above the label.
void ComposerVideoFallback::setShowProgress(bool showProgress)
{
    m_showProgress = showProgress;
    m_spinner->setVisible(showProgress);
    m_icon->setVisible(!showProgress);
}

// Overrides the height the inner layout would derive from the wrapped label. Multiplying before
// dividing keeps the integer result right: 320 gives 2880 / 16 = 180, and 100 gives 56, rounded
// down.
int ComposerVideoFallback::heightForWidth(int width) const
{
    return width * 9 / 16;
}

QSize ComposerVideoFallback::sizeHint() const
{
    return {320, 180};
}

void ComposerVideoFallback::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QColor from = scheme.primary;
    from.setAlphaF(0.24);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, scheme.surfaceContainerHighest);
    QPainter painter(this);
    // The opaque fill has to come first: the gradient starts at 24 % alpha, and without a base the
    // top left corner would show whatever lies behind the widget.
    painter.fillRect(rect(), scheme.surfaceContainerHighest);
    painter.fillRect(rect(), gradient);
}

void ComposerVideoFallback::applyStyle()
{
    QFont font = PelorandThemeContext::font(this, TextRole::bodyMedium);
    font.setBold(true);
    m_label->setFont(font);
    setTextColor(m_label, PelorandThemeContext::colorScheme(this).onSurface);
}
