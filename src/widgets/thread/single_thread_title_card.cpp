/*
 * Shows one thread as a card that works out its own height for a given width. The title row, its
 * mask and the status badges are child widgets, while the counts, the time and the author are
 * painted by the card itself. New data is cleaned to single lines, handed to the children, and
 * then the cached layout is dropped and the children are placed again. Height queries, placing and
 * painting all read the same layout, so they agree. A change that affects a size must therefore
 * update the children first and drop the layout afterwards.
 */
#include "widgets/thread/single_thread_title_card.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "utils/single_line_text.h"
#include "utils/text_rules.h"
#include "widgets/common/glyph_icon.h"
#include "widgets/common/theme_hook.h"
#include "widgets/thread/thread_title_blur_mask.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPaddingX = 16;
constexpr int kPaddingY = 14;
constexpr double kRadius = 12;
constexpr int kTitleRadius = 8;
constexpr int kSectionGap = 10;
constexpr int kAuthorGap = 6;
constexpr int kLeadGap = 6;
constexpr int kPinSize = 18;
constexpr int kTitleMaxLines = 3;

constexpr int kBadgeHeight = 22;
constexpr int kBadgePadding = 8;
constexpr int kBadgeIconSize = 14;
constexpr int kBadgeIconGap = 4;
constexpr int kStatusBadgeGap = 6;

constexpr double kInfoIconSize = 16;
constexpr double kInfoIconGap = 4;
constexpr double kInfoItemGap = 14;
constexpr double kInfoLineGap = 4;
constexpr double kTimeMaxWidth = 150;
constexpr double kTimeGap = 12;

// The text broken into lines at the width; with a limit, the last line ends in an ellipsis.
QStringList wrapLines(const QString& text, const QFont& font, double width, int maxLines = 0)
{
    QString flat = text;
    // Each break becomes one space, so only the width decides where lines end.
    flat.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    QStringList lines;
    // Callers must cope with an empty list: the title still counts one line for its height, and
    // the author falls back to an empty string.
    if (flat.isEmpty() || width <= 0) {
        return lines;
    }
    QTextLayout layout(flat, font);
    QTextOption option;
    // A long run without spaces is broken inside the word instead of running past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (maxLines > 0 && lines.size() == maxLines - 1) {
            // The last allowed line takes everything that is left, not just what the layout put on
            // it, and elides that to the width. With a limit of 3 this happens once two lines are
            // stored; a rest that fits gets no ellipsis.
            const QString rest = flat.mid(line.textStart());
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(flat.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

void drawLines(QPainter& painter, const QFontMetricsF& metrics, const QPointF& topLeft,
               const QStringList& lines)
{
    // Drawing text at a point puts the baseline there, so the first line moves down by the ascent
    // to keep its top at topLeft.
    double baseline = topLeft.y() + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(QPointF(topLeft.x(), baseline), line);
        baseline += metrics.lineSpacing();
    }
}

// The bold title, at most three lines, cut with an ellipsis.
class ThreadTitleText final : public QWidget {
public:
    explicit ThreadTitleText(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("thread-title-text"));
    }

    void setText(const QString& text)
    {
        if (text == m_text) {
            return;
        }
        m_text = text;
        setAccessibleName(text);
        // No widget has a width of -1, so the next query wraps the new text. Placing the widget
        // for its new height is left to the title row.
        m_linesWidth = -1;
        update();
    }

    const QFont& titleFont() const
    {
        if (!m_fontValid) {
            m_font = PelorandThemeContext::font(this, TextRole::titleMedium);
            m_font.setWeight(QFont::Bold);
            // Rounded up so that whole-pixel heights hold the fractional lines drawn: a spacing of
            // 19.2 counts as 20, and three lines get 60 pixels for 57.6.
            m_lineSpacing = int(std::ceil(QFontMetricsF(m_font).lineSpacing()));
            m_fontValid = true;
        }
        return m_font;
    }

    int lineSpacing() const
    {
        // Called for its side effect: it fills m_lineSpacing together with the font when the cache
        // is stale.
        titleFont();
        return m_lineSpacing;
    }

    const QStringList& linesFor(int width) const
    {
        // Holds the lines of one width only. Measuring and then painting at the same width wraps
        // the text once.
        if (width != m_linesWidth) {
            m_lines = wrapLines(m_text, titleFont(), width, kTitleMaxLines);
            m_linesWidth = width;
        }
        return m_lines;
    }

    int heightFor(int width) const
    {
        // An empty title still takes one line, so the row keeps its height.
        return int(std::max<qsizetype>(1, linesFor(width).size())) * lineSpacing();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(titleFont());
        painter.setPen(PelorandThemeContext::colorScheme(this).onSurface);
        drawLines(painter, QFontMetricsF(titleFont()), QPointF(0, 0), linesFor(width()));
    }

public:
    void refreshTheme()
    {
        m_fontValid = false;
        // The line breaks depend on the font, so they go stale together with it.
        m_linesWidth = -1;
        update();
    }

private:
    QString m_text;
    mutable QFont m_font;
    mutable int m_lineSpacing = 0;
    mutable bool m_fontValid = false;
    mutable QStringList m_lines;
    // The width m_lines was wrapped for; -1 marks the lines as stale.
    mutable int m_linesWidth = -1;
};

} // namespace

// A pill with an icon and a short label.
class SingleThreadTitleCard::Badge final : public QWidget {
public:
    Badge(const ThreadBadgeKind& kind, QWidget* parent)
        : QWidget(parent)
        , m_kind(kind)
    {
        setObjectName(kind.key);
        setAccessibleName(kind.label);
        // The size follows from the label and the theme's font, so refreshTheme() has to compute
        // it again.
        setFixedSize(naturalSize());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme s = PelorandThemeContext::colorScheme(this);
        QColor background = s.primaryContainer;
        QColor foreground = s.onPrimaryContainer;
        if (m_kind.tone == ThreadBadgeKind::Tone::secondary) {
            background = s.secondaryContainer;
            foreground = s.onSecondaryContainer;
        } else if (m_kind.tone == ThreadBadgeKind::Tone::tertiary) {
            background = s.tertiaryContainer;
            foreground = s.onTertiaryContainer;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        // Half the height as radius makes the ends full half circles.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        const QRectF icon(kBadgePadding, (height() - kBadgeIconSize) / 2.0, kBadgeIconSize,
                          kBadgeIconSize);
        appIcons::paint(painter, icon, m_kind.icon, foreground, kBadgeIconSize);
        painter.setFont(badgeFont());
        painter.setPen(foreground);
        const double x = icon.right() + kBadgeIconGap;
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         m_kind.label);
    }

public:
    void refreshTheme() { setFixedSize(naturalSize()); }

private:
    QFont badgeFont() const
    {
        QFont font = PelorandThemeContext::font(this, TextRole::labelMedium);
        font.setWeight(QFont::DemiBold);
        return font;
    }

    QSize naturalSize() const
    {
        // A label 26.3 pixels wide gives 8 + 14 + 4 + 26.3 + 8 = 60.3, rounded up to 61 so that
        // the text is not clipped.
        const double text = QFontMetricsF(badgeFont()).horizontalAdvance(m_kind.label);
        return {
            int(std::ceil(kBadgePadding + kBadgeIconSize + kBadgeIconGap + text + kBadgePadding)),
            kBadgeHeight};
    }

    ThreadBadgeKind m_kind;
};

// Pin, leading badges and the title text in one row; the title takes the rest of the width.
class SingleThreadTitleCard::TitleRow final : public QWidget {
public:
    explicit TitleRow(QWidget* parent = nullptr)
        : QWidget(parent)
        , m_text(new ThreadTitleText(this))
    {
        setObjectName(QStringLiteral("thread-title-row"));
    }

    // Keeps the child widgets where it can: the pin is made or deleted only when its state
    // changes, and the badges are rebuilt only when their keys or the order of these differ. A key
    // must therefore stand for one fixed look, since a new label under an old key would not show.
    void setContent(bool pinned, const QList<ThreadBadgeKind>& badges, const QString& title)
    {
        if (pinned != (m_pin != nullptr)) {
            if (pinned) {
                m_pin = new GlyphIcon(
                    appIcons::pin, kPinSize, [](const ColorScheme& s) { return s.error; }, this);
                m_pin->setObjectName(QStringLiteral("thread-pin-icon"));
                m_pin->setAccessibleName(QStringLiteral("置顶"));
                // A child added to a parent that is already visible stays hidden until it is shown
                // explicitly.
                m_pin->show();
            } else {
                delete m_pin;
                m_pin = nullptr;
            }
        }
        QStringList keys;
        for (const ThreadBadgeKind& badge : badges) {
            keys.append(badge.key);
        }
        if (keys != m_badgeKeys) {
            qDeleteAll(m_badges);
            m_badges.clear();
            for (const ThreadBadgeKind& badge : badges) {
                auto* widget = new Badge(badge, this);
                widget->show();
                m_badges.append(widget);
            }
            m_badgeKeys = keys;
        }
        m_text->setText(title);
        // Before the first resize event there is no real width to arrange for; that event then
        // does it.
        if (m_sized) {
            arrange();
        }
    }

    int heightFor(int width) const
    {
        // The title wraps in what the pin and badges leave, at least one pixel. With a badge and a
        // line spacing of 20 the text starts at 1, so two lines need 1 + 40 = 41 pixels, more than
        // the 22 of the lead.
        const int textHeight = m_text->heightFor(std::max(1, width - leadWidth()));
        return std::max(textTop() + textHeight, leadHeight());
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return heightFor(width); }
    QSize sizeHint() const override { return {320, heightFor(320)}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_sized = true;
        arrange();
    }

public:
    void refreshTheme()
    {
        m_text->refreshTheme();
        // The badges take their new widths before arrange() runs, because each one shifts whatever
        // stands to its right.
        for (Badge* badge : std::as_const(m_badges)) {
            badge->refreshTheme();
        }
        if (m_sized) {
            arrange();
        }
    }

private:
    bool hasLead() const { return m_pin || !m_badges.isEmpty(); }
    // A pin alone also counts with the badge height, although it is only 18 high, so the title
    // sits at the same height with either.
    int leadHeight() const { return hasLead() ? kBadgeHeight : 0; }
    // Lead items and the first line of the title share one centre line.
    int firstLineHeight() const { return std::max(m_text->lineSpacing(), leadHeight()); }
    // Centres the first line in the shared height: 1 for a line spacing of 20 beside a badge of
    // 22, and 0 when the line is the taller one or there is no lead.
    int textTop() const { return (firstLineHeight() - m_text->lineSpacing()) / 2; }

    // Must add up to the x that arrange() reaches, or the height would be measured for another
    // wrap than the one shown. A pin and a badge 61 wide give 18 + 6 + 61 + 6 = 91.
    int leadWidth() const
    {
        int x = m_pin ? kPinSize + kLeadGap : 0;
        for (const Badge* badge : m_badges) {
            x += badge->width() + kLeadGap;
        }
        return x;
    }

    void arrange()
    {
        const int firstLine = firstLineHeight();
        const auto place = [&](QWidget* widget, int x) {
            const int y = (firstLine - widget->height()) / 2;
            widget->move(x, y);
            return x + widget->width() + kLeadGap;
        };
        int x = 0;
        if (m_pin) {
            x = place(m_pin, x);
        }
        for (Badge* badge : m_badges) {
            x = place(badge, x);
        }
        const int textWidth = std::max(1, width() - x);
        m_text->setGeometry(x, textTop(), textWidth, m_text->heightFor(textWidth));
    }

    // Null when the thread is not pinned; setContent() reads the current state from it.
    GlyphIcon* m_pin = nullptr;
    QList<Badge*> m_badges;
    // The keys m_badges was built from, in order.
    QStringList m_badgeKeys;
    ThreadTitleText* m_text;
    // Arranged once it has its real size.
    bool m_sized = false;
};

// The title row is made without a parent and handed to the mask, and from then on the card places
// only the mask. Members are initialised in the order of the header, so m_titleRow must stay
// declared before m_mask, or the mask would be given an unset pointer.
SingleThreadTitleCard::SingleThreadTitleCard(const SingleThreadTitle& thread, bool isEssence,
                                             const std::optional<QString>& currentUserPuid,
                                             QWidget* parent)
    : TappableCard(parent)
    , m_thread(thread)
    , m_essence(isEssence)
    , m_currentUserPuid(currentUserPuid)
    , m_titleRow(new TitleRow)
    , m_mask(new ThreadTitleBlurMask(m_titleRow, this))
{
    setObjectName(QStringLiteral("thread-title-card-%1").arg(thread.tid));
    // Makes Qt repaint the card when the pointer enters or leaves, which the hover fill in
    // paintEvent() relies on.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_mask->setBorderRadius(kTitleRadius);
    applyThread();
}

SingleThreadTitleCard::~SingleThreadTitleCard() = default;

void SingleThreadTitleCard::setThread(const SingleThreadTitle& thread)
{
    if (thread == m_thread) {
        return;
    }
    m_thread = thread;
    applyThread();
}

void SingleThreadTitleCard::setEssence(bool essence)
{
    if (essence == m_essence) {
        return;
    }
    m_essence = essence;
    applyThread();
}

void SingleThreadTitleCard::setCurrentUserPuid(const std::optional<QString>& puid)
{
    if (puid == m_currentUserPuid) {
        return;
    }
    m_currentUserPuid = puid;
    // Only the mask depends on who is reading, so nothing has to be measured again.
    m_mask->setEnabledMask(!isOwnThread(m_thread, m_currentUserPuid));
}

bool SingleThreadTitleCard::isOwnThread(const SingleThreadTitle& thread,
                                        const std::optional<QString>& currentUserPuid)
{
    if (!currentUserPuid) {
        return false;
    }
    // The comparison is between texts: " 123 " matches the number 123 after trimming, but "0123"
    // does not. A missing or blank puid owns no thread.
    const QString puid = text::trimmed(*currentUserPuid);
    return !puid.isEmpty() && puid == QString::number(thread.puid);
}

QList<ThreadBadgeKind> SingleThreadTitleCard::leadingTitleBadges(const SingleThreadTitle& thread,
                                                                 bool isEssence)
{
    QList<ThreadBadgeKind> badges;
    if (isEssence) {
        badges.append({QStringLiteral("thread-badge-essence"), appIcons::creation,
                       QStringLiteral("精华"), ThreadBadgeKind::Tone::primary});
    }
    // A missing type is treated like an unknown one and adds no badge. Video and vote exclude each
    // other, so the list has at most two entries.
    const QString type = thread.threadType.value_or(QString());
    if (type == u"video") {
        badges.append({QStringLiteral("thread-badge-video"), appIcons::play, QStringLiteral("视频"),
                       ThreadBadgeKind::Tone::primary});
    } else if (type == u"vote") {
        badges.append({QStringLiteral("thread-badge-vote"), appIcons::chartBar,
                       QStringLiteral("投票"), ThreadBadgeKind::Tone::secondary});
    }
    return badges;
}

QList<ThreadBadgeKind> SingleThreadTitleCard::statusBadges(const SingleThreadTitle& thread)
{
    if (thread.isGif != 1) {
        return {};
    }
    return {{QStringLiteral("thread-badge-gif"), appIcons::fileGifBox, QStringLiteral("GIF"),
             ThreadBadgeKind::Tone::tertiary}};
}

// Brings everything derived from the thread, the essence flag and the reader up to date. The title
// row and the status badges get their content first, because contentChanged() measures them.
void SingleThreadTitleCard::applyThread()
{
    const QString title = text::singleLine(m_thread.title);
    m_shownUserName = text::singleLine(m_thread.userName);
    m_shownTime = text::singleLine(m_thread.time);
    m_titleRow->setContent(m_thread.pinned(), leadingTitleBadges(m_thread, m_essence), title);
    m_mask->setTitle(title);
    m_mask->setEnabledMask(!isOwnThread(m_thread, m_currentUserPuid));
    m_mask->invalidateCover();
    updateStatusBadges();
    setAccessibleName(title);
    contentChanged();
}

void SingleThreadTitleCard::updateStatusBadges()
{
    // The list holds either nothing or the GIF badge, so comparing sizes is enough. A second kind
    // would need a comparison of keys, as in TitleRow::setContent().
    const QList<ThreadBadgeKind> kinds = statusBadges(m_thread);
    if (kinds.size() == m_statusBadges.size()) {
        return; // the one kind of status badge never changes its look
    }
    qDeleteAll(m_statusBadges);
    m_statusBadges.clear();
    for (const ThreadBadgeKind& kind : kinds) {
        auto* badge = new Badge(kind, this);
        badge->show();
        m_statusBadges.append(badge);
    }
}

void SingleThreadTitleCard::contentChanged()
{
    // Drops the cached layout, then asks the parent's layout to query the height again. The direct
    // call to arrange() is needed because a card whose size stays the same gets no resize event.
    m_layout.width = -1;
    updateGeometry();
    arrange();
}

void SingleThreadTitleCard::arrange()
{
    // Until its first resize event the card has no real width yet.
    if (m_sized) {
        const Layout& layout = layoutFor(width());
        m_mask->setGeometry(layout.title);
        for (qsizetype i = 0; i < m_statusBadges.size(); ++i) {
            m_statusBadges.at(i)->move(layout.statusBadges.value(i).topLeft());
        }
    }
    update();
}

void SingleThreadTitleCard::refreshFonts() const
{
    if (m_fontsValid) {
        return;
    }
    m_infoFont = PelorandThemeContext::font(this, TextRole::bodySmall);
    m_fontsValid = true;
}

// Computes all positions from top to bottom for one width and caches the result. The reference
// points at the single cached layout, which a call with another width overwrites, so it must not
// be kept across such a call.
const SingleThreadTitleCard::Layout& SingleThreadTitleCard::layoutFor(int width) const
{
    if (m_layout.width == width) {
        return m_layout;
    }
    refreshFonts();
    Layout layout;
    layout.width = width;
    const int inner = std::max(1, width - 2 * kPaddingX);
    int y = kPaddingY;

    const int titleHeight = m_titleRow->heightFor(inner);
    layout.title = QRect(kPaddingX, y, inner, titleHeight);
    y += titleHeight;

    if (!m_statusBadges.isEmpty()) {
        y += kSectionGap - 2;
        int x = kPaddingX;
        for (const Badge* badge : m_statusBadges) {
            // A badge that would cross the right edge starts a new row, except when it is already
            // the first in its row; a badge wider than the card thus leaves no empty row above it.
            if (x > kPaddingX && x + badge->width() > kPaddingX + inner) {
                x = kPaddingX;
                y += kBadgeHeight + kStatusBadgeGap;
            }
            layout.statusBadges.append(QRect(QPoint(x, y), badge->size()));
            x += badge->width() + kStatusBadgeGap;
        }
        y += kBadgeHeight;
    }

    // Counts on the left, wrapping when narrow; the time on the right, cut at its width.
    y += kSectionGap;
    const QFontMetricsF metrics(m_infoFont);
    // A row is never lower than its icon; text and icon are each centred in it.
    const double lineHeight = std::max(kInfoIconSize, std::ceil(metrics.lineSpacing()));
    const auto item = [&](appIcons::Glyph icon, double x, double top, const QString& text) {
        InfoItem info;
        info.icon = icon;
        info.iconBox =
            QRectF(x, top + (lineHeight - kInfoIconSize) / 2, kInfoIconSize, kInfoIconSize);
        info.textOrigin = QPointF(x + kInfoIconSize + kInfoIconGap,
                                  top + (lineHeight - metrics.height()) / 2 + metrics.ascent());
        info.text = text;
        return info;
    };
    const auto itemWidth = [&](const QString& text) {
        return kInfoIconSize + kInfoIconGap + metrics.horizontalAdvance(text);
    };

    // A time that needs 120 pixels gets 120; one that needs 200 is held to 150, which leaves 130
    // for the text after icon and gap.
    const double timeWidth = std::min(itemWidth(m_shownTime), kTimeMaxWidth);
    // The extra half pixel keeps a text that fits exactly from being elided through rounding.
    const QString time = metrics.elidedText(m_shownTime, Qt::ElideRight,
                                            timeWidth - kInfoIconSize - kInfoIconGap + 0.5);
    const double right = kPaddingX + inner;
    layout.items.append(item(appIcons::clockOutline, right - timeWidth, y, time));

    // In a card 480 wide the right edge is 464; with a time of 120 the counts must end by 464 -
    // 120 - 12 = 332.
    const double leftLimit = right - timeWidth - kTimeGap;
    const QStringList counts{QString::number(m_thread.recommends) + QStringLiteral("推荐"),
                             QString::number(m_thread.replys) + QStringLiteral("回复")};
    const appIcons::Glyph countIcons[] = {appIcons::thumbUpOutline, appIcons::commentOutline};
    double x = kPaddingX;
    double top = y;
    for (qsizetype i = 0; i < counts.size(); ++i) {
        const double w = itemWidth(counts.at(i));
        // Take two counts of 70 each, so the second would start at 16 + 70 + 14 = 100. With a
        // limit of 332 it ends at 170 and stays in the row; with a limit of 112 it moves to the
        // left edge of the next row. The first count in a row never moves, and the limit stays the
        // same on later rows, although the time stands only on the first.
        if (x > kPaddingX && x + w > leftLimit) {
            x = kPaddingX;
            top += lineHeight + kInfoLineGap;
        }
        // A count too wide even for its own row is elided. The lower bound of 0 keeps the room
        // from going negative in a very narrow card.
        const double room = std::max(0.0, leftLimit - x - kInfoIconSize - kInfoIconGap);
        const QString text = w > leftLimit - x
                                 ? metrics.elidedText(counts.at(i), Qt::ElideRight, room)
                                 : counts.at(i);
        layout.items.append(item(countIcons[i], x, top, text));
        x += w + kInfoItemGap;
    }
    y = int(std::ceil(top + lineHeight));

    // The author takes the whole width and wraps.
    y += kAuthorGap;
    const double authorX = kPaddingX + kInfoIconSize + kInfoIconGap;
    const QStringList authorLines = wrapLines(m_shownUserName, m_infoFont, right - authorX);
    // Without a name the list is empty and value(0) gives an empty text, so the icon and its row
    // remain.
    layout.items.append(item(appIcons::accountOutline, kPaddingX, y, authorLines.value(0)));
    for (qsizetype i = 1; i < authorLines.size(); ++i) {
        InfoItem line;
        line.textOrigin = layout.items.last().textOrigin + QPointF(0, i * metrics.lineSpacing());
        line.text = authorLines.at(i);
        layout.items.append(line);
    }
    y += int(std::ceil(lineHeight + double(std::max<qsizetype>(0, authorLines.size() - 1)) *
                                        metrics.lineSpacing()));

    layout.height = y + kPaddingY;
    m_layout = std::move(layout);
    return m_layout;
}

int SingleThreadTitleCard::heightForWidth(int width) const
{
    // The width asked for is nearly always the one the card gets next.
    return layoutFor(width).height;
}

QSize SingleThreadTitleCard::sizeHint() const
{
    // This fills the one-width cache for 480, so a following query for another width computes the
    // layout again.
    return {480, heightForWidth(480)};
}

QSize SingleThreadTitleCard::minimumSizeHint() const
{
    return {160, 0};
}

void SingleThreadTitleCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_sized = true;
    arrange();
}

void SingleThreadTitleCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The card measures its parts itself, so it refreshes them before measuring again.
    if (isThemeChangeEvent(event) || event->type() == QEvent::FontChange) {
        // Only marks the font as stale; layoutFor() reads it again, which contentChanged() below
        // makes certain by dropping the layout.
        m_fontsValid = false;
        m_titleRow->refreshTheme();
        for (Badge* badge : std::as_const(m_statusBadges)) {
            badge->refreshTheme();
        }
        m_mask->invalidateCover();
        contentChanged();
    }
}

void SingleThreadTitleCard::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    const Layout& layout = layoutFor(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = s.surfaceContainerHigh;
    // Pressing is tested first, because the pointer is normally over the card then too and the
    // hover fill would hide the press.
    if (isPressed()) {
        fill = blendOver(fill, s.onSurface, stateLayer::pressOpacity);
    } else if (isHovered()) {
        fill = blendOver(fill, s.onSurface, 0.06);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const QRectF box(rect());
    painter.drawRoundedRect(box, kRadius, kRadius);
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, box, kRadius, s.primary);
    }

    // The font is valid here because layoutFor() has run above, and changeEvent() makes the font
    // and the layout stale together.
    painter.setFont(m_infoFont);
    for (const InfoItem& item : layout.items) {
        // Further lines of the author carry no icon, which is what a glyph of 0 means.
        if (item.icon) {
            appIcons::paint(painter, item.iconBox, item.icon, s.onSurfaceVariant, kInfoIconSize);
        }
        // The pen was switched off for filling the card, and text is drawn with the pen.
        painter.setPen(s.onSurfaceVariant);
        painter.drawText(item.textOrigin, item.text);
    }
}
