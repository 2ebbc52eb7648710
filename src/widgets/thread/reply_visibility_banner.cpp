/*
 * Shows a rounded, translucent notice with an icon and a wrapping text, and supplies the wording
 * for each visibility state. The wording comes from static functions that need no widget, so a
 * caller can find out first whether there is anything to show. The text is passed in once, at
 * construction. The label's look is set through the theme hook, while the background colour is
 * read from the theme at each paint.
 */
#include "widgets/thread/reply_visibility_banner.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/glyph_icon.h"
#include "widgets/common/theme_hook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int kPaddingX = 12;
constexpr int kPaddingY = 8;
constexpr int kIconSize = 16;
constexpr int kIconGap = 8;
constexpr double kRadius = 12;
constexpr double kFillOpacity = 0.7;

} // namespace

ReplyVisibilityBanner::ReplyVisibilityBanner(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(text, this))
{
    setObjectName(QStringLiteral("reply-not-display-banner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPaddingX, kPaddingY, kPaddingX, kPaddingY);
    row->setSpacing(kIconGap);
    // Without stretch and aligned to the top, the icon stays beside the first line when the text
    // wraps; the label takes the remaining width.
    row->addWidget(new GlyphIcon(
                       appIcons::informationOutline, kIconSize,
                       [](const ColorScheme& scheme) { return scheme.error; }, this),
                   0, Qt::AlignTop);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    row->addWidget(m_label, 1);
    followTheme(m_label, [this] {
        QFont font = PelorandThemeContext::font(m_label, TextRole::labelMedium);
        font.setWeight(QFont::Bold);
        m_label->setFont(font);
        setTextColor(m_label, PelorandThemeContext::colorScheme(m_label).onErrorContainer);
    });
}

QString ReplyVisibilityBanner::text() const
{
    return m_label->text();
}

std::optional<QString> ReplyVisibilityBanner::reason(ReplyVisibility visibility)
{
    switch (visibility) {
    case ReplyVisibility::visible:
        break;
    case ReplyVisibility::deleted:
        return QStringLiteral("该内容已被删除");
    case ReplyVisibility::selfDeleted:
        return QStringLiteral("该内容已被作者删除");
    case ReplyVisibility::hidden:
        return QStringLiteral("该内容已被隐藏");
    case ReplyVisibility::auditing:
        return QStringLiteral("该内容正在卡审核");
    }
    // Reached by the visible state, which breaks out of the switch. There is no default label, so
    // a compiler with switch warnings on can point at a new state left out above.
    return std::nullopt;
}

std::optional<QString> ReplyVisibilityBanner::bannerText(ReplyVisibility visibility, bool inQuote)
{
    const std::optional<QString> why = reason(visibility);
    // Visible gives none in both places. For hidden, a quote gets only "该内容已被隐藏", a card the
    // prefix followed by it.
    if (!why || inQuote) {
        return why;
    }
    return QStringLiteral("其他用户当前无法显示该内容。原因：") + *why;
}

void ReplyVisibilityBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        withAlpha(PelorandThemeContext::colorScheme(this).errorContainer, kFillOpacity));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}
