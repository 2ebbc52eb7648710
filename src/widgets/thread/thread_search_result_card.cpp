/*
 * Shows one search hit as a card. The text rules at the top turn the hit's raw fields into display
 * text and colours, three small painted widgets show counts, board and badges, and the card
 * arranges them in its constructor from its own copy of the hit. Sections without content are left
 * out together with their spacing. After construction only the title can change; the rest of the
 * card's content stays as built.
 */
#include "widgets/thread/thread_search_result_card.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "utils/html/html_snippet_text.h"
#include "utils/local_time_text.h"
#include "utils/single_line_text.h"
#include "utils/text_rules.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/flow_layout.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace searchResultText {

QString plainTextFromHtml(const QString& html)
{
    return text::singleLine(htmlSnippetText(html, text::kSingleLineMaxLength));
}

QString displayTitle(const SingleResult& result)
{
    const QString title = plainTextFromHtml(result.title);
    // Emptiness is tested after the markup is gone, so a title made of nothing but tags also gets
    // the placeholder.
    return title.isEmpty() ? QStringLiteral("无标题") : title;
}

QString buildDisplayTimeText(const SingleResult& result)
{
    // A missing post time is passed on as a null QDateTime. The result may then be empty, and the
    // card leaves out its time row.
    return text::localTimeText(result.validPostTime().value_or(QDateTime()), result.addTimeDisplay,
                               text::RelativeWording::cjkOrEnglish);
}

// Brings both prefixes to "#" and both lengths to eight digits with alpha first. "0x3366CC"
// becomes "#3366CC", then "FF3366CC": opaque, red 51, green 102, blue 204. "#803366CC" keeps its
// own alpha of 128.
std::optional<QColor> parseHexColor(const QString& text)
{
    QString value = text::trimmed(text);
    if (value.isEmpty()) {
        return std::nullopt;
    }
    if (value.startsWith(QStringLiteral("0x"))) {
        value = QStringLiteral("#") + value.mid(2);
    }
    if (!value.startsWith(QLatin1Char('#'))) {
        return std::nullopt;
    }
    QString digits = value.mid(1);
    if (digits.size() == 6) {
        // Six digits carry no alpha, so full opacity goes in front.
        digits.prepend(QStringLiteral("FF"));
    } else if (digits.size() != 8) {
        return std::nullopt;
    }
    // Checked by hand because toUInt reports failure as 0, which would pass for a fully
    // transparent black. Eight hex digits fit 32 bits, so the conversion below cannot overflow.
    const bool allHex = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
    if (!allHex) {
        return std::nullopt;
    }
    // fromRgba keeps the alpha byte; fromRgb would ignore it.
    return QColor::fromRgba(digits.toUInt(nullptr, 16));
}

QColor badgeColor(const ResultBadge& badge, const QColor& fallback)
{
    return parseHexColor(badge.color).value_or(fallback);
}

} // namespace searchResultText

namespace {

constexpr int kMetaIconSize = 16;
constexpr int kMetaIconGap = 4;
constexpr int kPillHeight = 24;
constexpr int kPillPadding = 10;
constexpr int kPillMaxWidth = 220;
constexpr int kBadgeHeight = 22;
constexpr int kBadgePadding = 9;
constexpr int kBadgeMaxWidth = 280;
constexpr double kCardRadius = 12;

// Looked up anew for measuring and for painting, so both use the font the theme gives at that
// moment.
QFont metaFont(const QWidget* widget)
{
    return PelorandThemeContext::font(widget, TextRole::labelMedium);
}

QFont badgeFont(const QWidget* widget)
{
    QFont font = PelorandThemeContext::font(widget, TextRole::labelMedium);
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace

// The parameter shares its name with the namespace text. Lookup before :: skips variables, so
// text::singleLine still finds the function.
SearchResultMetaItem::SearchResultMetaItem(appIcons::Glyph glyph, const QString& text, bool expand,
                                           QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_text(text::singleLine(text))
    , m_expand(expand)
{
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_text);
}

QSize SearchResultMetaItem::sizeHint() const
{
    const QFontMetrics metrics(metaFont(this));
    // The extra pixel leaves the text box slightly wider than the measured text, so at its natural
    // width nothing is elided. A text 50 wide gives 16 + 4 + 50 + 1 = 71.
    return {kMetaIconSize + kMetaIconGap + metrics.horizontalAdvance(m_text) + 1,
            std::max(kMetaIconSize, metrics.height())};
}

QSize SearchResultMetaItem::minimumSizeHint() const
{
    const QSize natural = sizeHint();
    // An expanding item may shrink to 16 + 4 + 24 = 44 and elide, but never asks for more than its
    // natural width. A fixed item keeps its natural size, so counts are not cut.
    return m_expand ? QSize(std::min(natural.width(), kMetaIconSize + kMetaIconGap + 24),
                            natural.height())
                    : natural;
}

void SearchResultMetaItem::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double iconTop = (height() - kMetaIconSize) / 2.0;
    appIcons::paint(painter, QRectF(0, iconTop, kMetaIconSize, kMetaIconSize), m_glyph,
                    s.onSurfaceVariant, kMetaIconSize - 1);
    const QFont font = metaFont(this);
    painter.setFont(font);
    painter.setPen(s.onSurfaceVariant);
    const int textX = kMetaIconSize + kMetaIconGap;
    const QRect textBox(textX, 0, width() - textX, height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(m_text, Qt::ElideRight, textBox.width()));
}

// The Maximum policy lets the layout narrow the pill below its hint but not widen it. Since the
// name may then be elided, the tooltip carries it in full.
SearchResultForumPill::SearchResultForumPill(const QString& name, bool isOtherBoard,
                                             QWidget* parent)
    : QWidget(parent)
    , m_name(text::singleLine(name))
    , m_isOtherBoard(isOtherBoard)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setToolTip(m_name);
    setAccessibleName(m_name);
}

QSize SearchResultForumPill::sizeHint() const
{
    const int text = QFontMetrics(metaFont(this)).horizontalAdvance(m_name) + 1;
    // A name 100 wide gives 121. One 250 wide would need 271 and is capped at 220, which leaves
    // 200 for the elided text.
    return {std::min(text + 2 * kPillPadding, kPillMaxWidth), kPillHeight};
}

QSize SearchResultForumPill::minimumSizeHint() const
{
    // At 64 wide the paddings still leave 44 for text; a shorter pill keeps its own width as the
    // minimum.
    return {std::min(sizeHint().width(), 64), kPillHeight};
}

void SearchResultForumPill::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_isOtherBoard ? s.errorContainer : s.surfaceContainerHighest);
    // The pill keeps its height and is centred if the widget is taller, so the radius of half that
    // height still gives round ends.
    const QRectF box(0, (height() - kPillHeight) / 2.0, width(), kPillHeight);
    painter.drawRoundedRect(box, kPillHeight / 2.0, kPillHeight / 2.0);
    const QFont font = metaFont(this);
    painter.setFont(font);
    painter.setPen(m_isOtherBoard ? s.onErrorContainer : s.onSurfaceVariant);
    const QRectF textBox = box.adjusted(kPillPadding, 0, -kPillPadding, 0);
    painter.drawText(textBox, Qt::AlignCenter,
                     QFontMetrics(font).elidedText(m_name, Qt::ElideRight, int(textBox.width())));
}

// Keeps the whole badge and not a finished colour, because the fallback depends on the theme and
// is resolved in color().
SearchResultBadgePill::SearchResultBadgePill(const ResultBadge& badge, QWidget* parent)
    : QWidget(parent)
    , m_badge(badge)
    , m_name(text::singleLine(badge.name))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_name);
}

QColor SearchResultBadgePill::color() const
{
    return searchResultText::badgeColor(m_badge, PelorandThemeContext::colorScheme(this).primary);
}

QSize SearchResultBadgePill::sizeHint() const
{
    const int text = QFontMetrics(badgeFont(this)).horizontalAdvance(m_name) + 1;
    return {std::min(text + 2 * kBadgePadding, kBadgeMaxWidth), kBadgeHeight};
}

void SearchResultBadgePill::paintEvent(QPaintEvent*)
{
    const QColor ink = color();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Scaled by the ink's own alpha, so a translucent badge colour gets an equally weaker fill: at
    // half opacity it is 0.08.
    painter.setBrush(withAlpha(ink, 0.16 * ink.alphaF()));
    painter.drawRoundedRect(QRectF(rect()), kBadgeHeight / 2.0, kBadgeHeight / 2.0);
    const QFont font = badgeFont(this);
    painter.setFont(font);
    painter.setPen(ink);
    const QRect textBox = rect().adjusted(kBadgePadding, 0, -kBadgePadding, 0);
    painter.drawText(textBox, Qt::AlignCenter,
                     QFontMetrics(font).elidedText(m_name, Qt::ElideRight, textBox.width()));
}

ThreadSearchResultCard::ThreadSearchResultCard(SingleResult result, QWidget* parent)
    : TappableCard(parent)
    , m_result(std::move(result))
    , m_title(new ClampedLabel(TextRole::titleMedium, &ColorScheme::onSurface, 3, this))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Wrapping titles, excerpts, badges and counts make the card's height depend on its width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(0);

    // An absent badge list and an empty one are treated alike: neither the row nor its gap is
    // added.
    if (m_result.badge && !m_result.badge->isEmpty()) {
        auto* badges = new QWidget(this);
        badges->setObjectName(QStringLiteral("search-result-badges"));
        auto* flow = new FlowLayout(badges, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        for (qsizetype i = 0; i < m_result.badge->size(); ++i) {
            auto* pill = new SearchResultBadgePill(m_result.badge->at(i), badges);
            pill->setObjectName(QStringLiteral("search-result-badge-%1").arg(i));
            flow->addWidget(pill);
        }
        layout->addWidget(badges);
        layout->addSpacing(10);
    }

    m_title->setObjectName(QStringLiteral("search-result-title"));
    m_title->setWeight(QFont::Bold);
    // Needs m_title, which the initialiser list has already created, and m_result, from which the
    // text is taken.
    showTitle();
    layout->addWidget(m_title);

    const QString excerpt =
        searchResultText::plainTextFromHtml(m_result.content.value_or(QString()));
    // The gap is added only together with the excerpt, so a hit without one closes up under its
    // title.
    if (!excerpt.isEmpty()) {
        auto* excerptLabel =
            new ClampedLabel(TextRole::bodyMedium, &ColorScheme::onSurfaceVariant, 2, this);
        excerptLabel->setObjectName(QStringLiteral("search-result-excerpt"));
        excerptLabel->setDisplayText(excerpt);
        layout->addSpacing(6);
        layout->addWidget(excerptLabel);
    }

    auto* counts = new QWidget(this);
    counts->setObjectName(QStringLiteral("search-result-counts"));
    auto* countsFlow = new FlowLayout(counts, 12, 4);
    countsFlow->setContentsMargins(0, 0, 0, 0);
    // Counts are shown even when they are zero, unlike the optional sections around them.
    countsFlow->addWidget(new SearchResultMetaItem(
        appIcons::commentOutline, QString::number(m_result.replies()) + QStringLiteral("回复"),
        false, counts));
    countsFlow->addWidget(new SearchResultMetaItem(
        appIcons::flash, QString::number(m_result.lights()) + QStringLiteral("亮"), false, counts));
    countsFlow->addWidget(new SearchResultMetaItem(
        appIcons::thumbUpOutline, QString::number(m_result.recommends()) + QStringLiteral("推荐"),
        false, counts));
    layout->addSpacing(12);
    layout->addWidget(counts);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    auto* meta = new QVBoxLayout;
    meta->setSpacing(4);
    auto* author =
        new SearchResultMetaItem(appIcons::accountOutline, m_result.username, true, this);
    author->setObjectName(QStringLiteral("search-result-author"));
    meta->addWidget(author);
    const QString timeText = searchResultText::buildDisplayTimeText(m_result);
    if (!timeText.isEmpty()) {
        auto* time = new SearchResultMetaItem(appIcons::clockOutline, timeText, true, this);
        time->setObjectName(QStringLiteral("search-result-time"));
        meta->addWidget(time);
    }
    // The stretch gives author and time the spare width, while the pill on the right is held to
    // its hint.
    footer->addLayout(meta, 1);
    // Trimming only decides whether there is a board to name; the pill gets the raw name and
    // cleans it itself.
    if (!text::trimmed(m_result.forumName).isEmpty()) {
        auto* pill = new SearchResultForumPill(m_result.forumName, !m_result.fidCorrect(), this);
        pill->setObjectName(QStringLiteral("search-result-forum-pill"));
        footer->addWidget(pill, 0, Qt::AlignVCenter);
    }
    layout->addSpacing(8);
    layout->addLayout(footer);
}

void ThreadSearchResultCard::setTitle(const QString& title)
{
    // Compares the raw snippets, so an unchanged title causes no new text and no relayout.
    if (title != m_result.title) {
        m_result.title = title;
        showTitle();
    }
}

// Used by the constructor and setTitle, so the visible title and the card's accessible name stay
// the same text.
void ThreadSearchResultCard::showTitle()
{
    const QString title = searchResultText::displayTitle(m_result);
    m_title->setDisplayText(title);
    setAccessibleName(title);
}

void ThreadSearchResultCard::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = s.surfaceContainerLow;
    // Pressed comes before hovered, since a card under the mouse button is usually both and should
    // get the stronger tint of 0.10.
    if (isPressed()) {
        fill = blendOver(fill, s.onSurface, 0.10);
    } else if (isHovered()) {
        fill = blendOver(fill, s.onSurface, 0.05);
    }
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(fill);
    painter.setPen(QPen(s.outlineVariant, 1));
    painter.drawRoundedRect(box, kCardRadius, kCardRadius);
    // Painted last, so the ring lies over the card's fill and outline.
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, box, kCardRadius, s.primary);
    }
}
