/*
 * Offers three options in one bar and asks for a change rather than making it. A click emits
 * optionSelected(), and the selection moves only when the owner calls setSelected(), which updates
 * m_selected and every option. kOptions fills m_options in order, and both option() and
 * setSelected() use a status as an index into that list.
 */
#include "widgets/user/user_home_display_select_widget.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/user/user_home_display_option.h"

#include <QPainter>

namespace {

struct OptionData {
    DisplayStatus status;
    const char16_t* label;
    appIcons::Glyph icon;
    const char* name;
};

// The order must match the numeric values of DisplayStatus, starting at 0; otherwise option()
// returns the wrong one and the wrong tab is filled.
const OptionData kOptions[] = {
    {DisplayStatus::threads, u"主贴", appIcons::forumOutline, "user-home-tab-threads"},
    {DisplayStatus::replies, u"回复", appIcons::commentOutline, "user-home-tab-replies"},
    {DisplayStatus::recommends, u"推荐", appIcons::thumbUpOutline, "user-home-tab-recommends"},
};

constexpr int kTabBarPadding = 4;

} // namespace

UserHomeDisplaySelectWidget::UserHomeDisplaySelectWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("user-home-tab-bar"));
    for (const OptionData& data : kOptions) {
        auto* option = new UserHomeDisplayOption(QString::fromUtf16(data.label), data.icon, this);
        option->setObjectName(QLatin1String(data.name));
        const DisplayStatus status = data.status;
        connect(option, &QAbstractButton::clicked, this, [this, status] {
            // Compares with the selection at the time of the click, so until the owner answers, a
            // second click emits again.
            if (status != m_selected) {
                Q_EMIT optionSelected(status);
            }
        });
        m_options.append(option);
    }
    // Matches the initial m_selected. A status never announces itself, so both have to start out
    // agreeing.
    m_options.first()->setSelected(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

UserHomeDisplayOption* UserHomeDisplaySelectWidget::option(DisplayStatus status) const
{
    return m_options.at(int(status));
}

void UserHomeDisplaySelectWidget::setSelected(DisplayStatus status)
{
    m_selected = status;
    for (int i = 0; i < m_options.size(); ++i) {
        m_options.at(i)->setSelected(i == int(status));
    }
}

QSize UserHomeDisplaySelectWidget::sizeHint() const
{
    return {maxBarWidth, barHeight};
}

QSize UserHomeDisplaySelectWidget::minimumSizeHint() const
{
    return {120, barHeight};
}

QRect UserHomeDisplaySelectWidget::barRect() const
{
    const int barWidth = std::min(width(), maxBarWidth);
    // Centred both ways: a widget 600 wide puts the 520 bar at x = 40.
    return {(width() - barWidth) / 2, (height() - barHeight) / 2, barWidth, barHeight};
}

void UserHomeDisplaySelectWidget::resizeEvent(QResizeEvent*)
{
    const QRect bar =
        barRect().adjusted(kTabBarPadding, kTabBarPadding, -kTabBarPadding, -kTabBarPadding);
    const int count = int(m_options.size());
    for (int i = 0; i < count; ++i) {
        // Each edge is computed from the whole width, so rounding leaves no gap between
        // neighbours. An inner width of 512 is cut at 0, 170, 341 and 512, giving widths of 170,
        // 171 and 171.
        const int left = bar.left() + bar.width() * i / count;
        const int right = bar.left() + bar.width() * (i + 1) / count;
        m_options.at(i)->setGeometry(left, bar.top(), right - left, bar.height());
    }
}

void UserHomeDisplaySelectWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PelorandThemeContext::colorScheme(this).surfaceContainerHigh);
    const QRectF bar(barRect());
    painter.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
}
