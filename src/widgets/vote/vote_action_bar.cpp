/*
 * Shows a summary and a hint with a submit button, side by side when the bar is wide and stacked
 * when it is narrow. arrange() does the geometry for both measuring and placing, so the height
 * reported to a layout matches the one used for the children. setState() brings in the texts and
 * the button's state, and a click leaves as submitRequested.
 */
#include "widgets/vote/vote_action_bar.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/theme_hook.h"
#include "widgets/vote/vote_button.h"

#include <QLabel>
#include <QPainter>

namespace {

constexpr int kPadding = 12;
constexpr int kLineGap = 2;
constexpr int kGap = 12;
constexpr double kRadius = 12;

} // namespace

VoteActionBar::VoteActionBar(QWidget* parent)
    : QWidget(parent)
    , m_summary(new QLabel(this))
    , m_hint(new QLabel(this))
    , m_button(new VoteButton(VoteButton::Kind::filled, appIcons::vote, QStringLiteral("确认投票"),
                              QStringLiteral("提交中..."), this))
{
    setObjectName(QStringLiteral("vote-action-bar"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells layouts that the height depends on the width, since the labels wrap and the button
    // moves below them in a narrow bar.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_summary->setObjectName(QStringLiteral("vote-action-summary"));
    m_hint->setObjectName(QStringLiteral("vote-action-hint"));
    m_button->setObjectName(QStringLiteral("vote-submit-button"));
    for (QLabel* label : {m_summary, m_hint}) {
        // Text that looks like markup is shown as it is, where the default would detect and render
        // it.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    // Nothing to submit until a state arrives.
    m_button->setEnabled(false);
    connect(m_button, &VoteButton::clicked, this, &VoteActionBar::submitRequested);
    followTheme(this, [this] {
        const ColorScheme s = PelorandThemeContext::colorScheme(this);
        QFont summary = PelorandThemeContext::font(this, TextRole::titleSmall);
        summary.setWeight(QFont::Bold);
        m_summary->setFont(summary);
        setTextColor(m_summary, s.onSurface);
        m_hint->setFont(PelorandThemeContext::font(this, TextRole::bodySmall));
        setTextColor(m_hint, s.onSurfaceVariant);
        updateGeometry();
    });
}

void VoteActionBar::setState(const QString& summary, const QString& hint, bool busy, bool canSubmit)
{
    m_summary->setText(summary);
    m_hint->setText(hint);
    m_button->setBusy(busy);
    m_button->setEnabled(canSubmit && !busy);
    updateGeometry();
    // New texts can need other label heights while the bar keeps its size. No resize event comes
    // then, so the children are placed here as well.
    arrange(width(), true);
}

QString VoteActionBar::summaryText() const
{
    return m_summary->text();
}

QString VoteActionBar::hintText() const
{
    return m_hint->text();
}

// Returns the height needed at this width and moves the children only if apply is set. With label
// heights of 20 and 16 the text takes 38. Beside a button 40 high the row is 40, the height 64 and
// the text starts at 13; stacked, the height is 24 + 38 + 12 + 40 = 114.
int VoteActionBar::arrange(int width, bool apply) const
{
    const int inner = std::max(0, width - 2 * kPadding);
    const QSize button = m_button->sizeHint();
    const bool wide = width >= kWideFromWidth;
    // In the wide form, a width of 600 and a button of 120 leave 444 for the text. The lower bound
    // of 0 keeps a very small bar from giving the labels a negative width.
    const int textWidth = wide ? std::max(0, inner - button.width() - kGap) : inner;
    const int summaryHeight = m_summary->heightForWidth(textWidth);
    const int hintHeight = m_hint->heightForWidth(textWidth);
    const int textHeight = summaryHeight + kLineGap + hintHeight;
    int height = 0;
    if (wide) {
        const int row = std::max(textHeight, button.height());
        height = 2 * kPadding + row;
        if (apply) {
            const int textTop = kPadding + (row - textHeight) / 2;
            m_summary->setGeometry(kPadding, textTop, textWidth, summaryHeight);
            m_hint->setGeometry(kPadding, textTop + summaryHeight + kLineGap, textWidth,
                                hintHeight);
            m_button->setGeometry(width - kPadding - button.width(),
                                  kPadding + (row - button.height()) / 2, button.width(),
                                  button.height());
        }
    } else {
        height = 2 * kPadding + textHeight + kGap + button.height();
        if (apply) {
            m_summary->setGeometry(kPadding, kPadding, textWidth, summaryHeight);
            m_hint->setGeometry(kPadding, kPadding + summaryHeight + kLineGap, textWidth,
                                hintHeight);
            // In the stacked form the button spans the whole inner width instead of its own hint.
            m_button->setGeometry(kPadding, kPadding + textHeight + kGap, inner, button.height());
        }
    }
    return height;
}

int VoteActionBar::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize VoteActionBar::sizeHint() const
{
    // The narrowest width that still counts as wide, so the preferred size has the button beside
    // the text.
    const int width = kWideFromWidth;
    return {width, heightForWidth(width)};
}

QSize VoteActionBar::minimumSizeHint() const
{
    // This width leaves the button exactly its hinted width between the paddings.
    return {m_button->sizeHint().width() + 2 * kPadding, heightForWidth(200)};
}

void VoteActionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PelorandThemeContext::colorScheme(this).surfaceContainerHighest);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

void VoteActionBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}
