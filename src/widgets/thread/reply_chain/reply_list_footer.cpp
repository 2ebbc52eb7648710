/*
 * Stacks a spinner, an error line and a retry button in one column and shows either the spinner,
 * the error with its button, or none of them. setState alone decides which, from the two values it
 * is given, and the widget keeps no loading state of its own. A click on the button is passed on
 * as retryRequested; the owner starts the load and calls setState again.
 */
#include "widgets/thread/reply_chain/reply_list_footer.h"

#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/theme_hook.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kSpinnerSize = 22;
constexpr int kGap = 16;

} // namespace

ReplyListFooter::ReplyListFooter(QWidget* parent)
    : QWidget(parent)
    , m_spinner(new CircularSpinner(kSpinnerSize, this))
    , m_error(new QLabel(QStringLiteral("继续加载失败"), this))
    , m_retry(new QPushButton(QStringLiteral("重试"), this))
{
    setObjectName(QStringLiteral("reply-list-footer"));
    m_spinner->setObjectName(QStringLiteral("reply-list-footer-spinner"));
    m_spinner->setStrokeWidth(2.5);
    m_error->setObjectName(QStringLiteral("reply-list-footer-error"));
    m_error->setAlignment(Qt::AlignCenter);
    m_retry->setObjectName(QStringLiteral("reply-list-footer-retry"));
    setButtonVariant(m_retry, ButtonVariant::text);
    m_retry->setCursor(Qt::PointingHandCursor);
    connect(m_retry, &QPushButton::clicked, this, &ReplyListFooter::retryRequested);

    auto* column = new QVBoxLayout(this);
    // Hidden widgets take no room in the layout, so with nothing to show the margins remain: 8
    // above and 16 below, 24 in all.
    column->setContentsMargins(0, kGap / 2, 0, kGap);
    column->setSpacing(4);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addWidget(m_error);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    // Starts with all three hidden, so the footer is a plain gap until the owner reports a state.
    setState(false, std::nullopt);
    followTheme(this, [this] { applyStyle(); });
}

void ReplyListFooter::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_error->setFont(PelorandThemeContext::font(this, TextRole::bodySmall));
    setTextColor(m_error, scheme.error);
    // The icon is drawn in a scheme colour, so it has to be made again when the theme changes.
    m_retry->setIcon(appIcons::icon(appIcons::refresh, scheme.primary));
}

void ReplyListFooter::setState(bool loadingMore, const std::optional<QString>& loadMoreError)
{
    m_spinner->setVisible(loadingMore);
    // Loading wins over an error: while a retry runs, an error left from the failed page stays
    // hidden. An error that is present but empty still counts as a failure.
    const bool failed = !loadingMore && loadMoreError.has_value();
    m_error->setVisible(failed);
    m_retry->setVisible(failed);
}
