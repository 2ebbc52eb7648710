#pragma once

#include "models/search/single_result.h"
#include "theme/app_icons.h"
#include "widgets/common/tappable_card.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class ClampedLabel;

// Text rules of a search hit.
namespace searchResultText {

// Flowing text of an HTML snippet: line and block ends become spaces, tags go, character
// references are decoded, runs of white space become one space, both ends are trimmed; then
// made safe for one line and cut at its longest (text::singleLine), so a huge or deeply nested
// snippet costs one linear pass.
QString plainTextFromHtml(const QString& html);
// The title as shown: plain text of the snippet, or "无标题" when that is empty.
QString displayTitle(const SingleResult& result);
// The post time as "yyyy-MM-dd HH:mm:ss", followed by the forum's own wording in parentheses
// when that holds a CJK ideograph, "ago" or "just now" (text::localTimeText). Without a valid
// post time, the forum's wording alone (possibly empty).
QString buildDisplayTimeText(const SingleResult& result);
// "#RRGGBB", "0xRRGGBB" or "#AARRGGBB"; none for anything else.
std::optional<QColor> parseHexColor(const QString& text);
// The colour of a badge: its own when it parses, else the fallback.
QColor badgeColor(const ResultBadge& badge, const QColor& fallback);

} // namespace searchResultText

// A small icon followed by a text. Expanding, it takes the rest of the row and elides the
// text; otherwise it is as wide as its content.
class SearchResultMetaItem final : public QWidget {
    Q_OBJECT

public:
    SearchResultMetaItem(appIcons::Glyph glyph, const QString& text, bool expand,
                         QWidget* parent = nullptr);

    const QString& text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    appIcons::Glyph m_glyph;
    QString m_text;
    bool m_expand;
};

// The board's name in a pill; in the error container colours for a board other than ours.
class SearchResultForumPill final : public QWidget {
    Q_OBJECT

public:
    SearchResultForumPill(const QString& name, bool isOtherBoard, QWidget* parent = nullptr);

    const QString& name() const { return m_name; }
    bool isOtherBoard() const { return m_isOtherBoard; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    bool m_isOtherBoard;
};

// A badge's name in bold, in the badge's colour over the same colour at 16 % opacity.
class SearchResultBadgePill final : public QWidget {
    Q_OBJECT

public:
    explicit SearchResultBadgePill(const ResultBadge& badge, QWidget* parent = nullptr);

    const ResultBadge& badge() const { return m_badge; }
    // The name as shown.
    const QString& name() const { return m_name; }
    // The text colour under the current theme.
    QColor color() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ResultBadge m_badge;
    QString m_name;
};

// One hit as a flat card: badges, title, excerpt, counts, author, time and board. The whole
// card is one tap target (click, or Enter or Space with the focus).
class ThreadSearchResultCard final : public TappableCard {
    Q_OBJECT

public:
    explicit ThreadSearchResultCard(SingleResult result, QWidget* parent = nullptr);

    const SingleResult& result() const { return m_result; }
    // The hit's title (a snippet) from now on.
    void setTitle(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showTitle();

    SingleResult m_result;
    ClampedLabel* m_title;
};
