/*
 * Checks how the raw strings of a search hit become the texts and colours on its card. The
 * data-driven tests feed html, times and colour codes to the free functions of searchResultText,
 * while the others build a ThreadSearchResultCard from a SingleResult made by hit() and look up
 * its children by object name. A null findChild() result means that the card left that part out,
 * so the object names are a contract between the widgets and these tests. No card is shared
 * between test functions.
 */
#include "theme/pelorand_theme_context.h"
#include "utils/single_line_text.h"
#include "widgets/thread/thread_search_result_card.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The title is passed on raw and may hold html. Content, badge and addTimeDisplay stay at their
// defaults, so a test that needs an excerpt, badges or the forum's own time wording sets them
// itself.
SingleResult hit(const QString& title, const QString& forumName = u"步行街"_s,
                 const QString& fid = u"788"_s)
{
    SingleResult result;
    result.id = u"61234567"_s;
    result.title = title;
    result.username = u"雨夜行人"_s;
    result.repliesText = u"12"_s;
    result.lightsText = u"3"_s;
    result.recNum = u"5"_s;
    result.addtime = u"1700000000"_s;
    result.forumName = forumName;
    result.fid = fid;
    return result;
}

} // namespace

class TestThreadSearchResultCard final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plainTextFromHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("line break between words") << u"雨天<br/>出门"_s << u"雨天 出门"_s;
        QTest::newRow("break tag in upper case with space") << u"a<BR >b"_s << u"a b"_s;
        // Block ends become one space between texts, and the space after the last one is trimmed:
        // three blocks give "一 二 三".
        QTest::newRow("paragraph and list ends")
            << u"<p>一</p><p>二</p><ul><li>三</li></ul>"_s << u"一 二 三"_s;
        QTest::newRow("div ends") << u"<div>上</div><div>下</div>"_s << u"上 下"_s;
        // An inline element adds no space, otherwise a highlighted word would be torn out of its
        // sentence.
        QTest::newRow("highlight element")
            << u"今天<em class=\"hl\">下雨</em>了"_s << u"今天下雨了"_s;
        QTest::newRow("ampersand reference") << u"A &amp; B"_s << u"A & B"_s;
        QTest::newRow("white space runs") << u"  a \n\t b  "_s << u"a b"_s;
        QTest::newRow("no-break space") << u"a&nbsp;&nbsp;b"_s << u"a b"_s;
        QTest::newRow("only tags") << u"<br><p></p>"_s << QString();
        // 100,000 nested elements: an approach that recursed once per element could exhaust the
        // stack here.
        QTest::newRow("deep nesting")
            << u"<b>"_s.repeated(100000) + u"标题"_s + u"</b>"_s.repeated(100000) << u"标题"_s;
        QTest::newRow("comment and doctype") << u"<!DOCTYPE x>a<!-- <b>b</b> -->c"_s << u"ac"_s;
        // The > inside the quotes must not end the tag, or y"> would show up as text.
        QTest::newRow("quoted > in an attribute") << u"<a title=\"x>y\">雨</a>"_s << u"雨"_s;
        // A < followed by a space or a digit opens no tag, so it is kept, even at the end of the
        // input.
        QTest::newRow("lone < is text") << u"1 < 2 <3"_s << u"1 < 2 <3"_s;
        // Tags have to be removed before references are decoded; in the other order the decoded
        // <b> would be stripped too.
        QTest::newRow("escaped tag stays text") << u"&lt;b&gt;雨"_s << u"<b>雨"_s;
        // The second reference has no semicolon, which HTML still accepts for some older names
        // such as eacute.
        QTest::newRow("rare named reference") << u"&hearts;&eacute"_s << u"\u2665\u00e9"_s;
        // Here a letter follows the <, so it does open a tag, and without a closing > everything
        // up to the end is dropped.
        QTest::newRow("cut-off tag goes") << u"雨<em class=\"a"_s << u"雨"_s;
        // U+202E and U+0007 vanish without a gap, while the line separator U+2028 counts as white
        // space and leaves one space.
        QTest::newRow("controls and overrides go")
            << u"[剧透]\u202e\u0007反转\u2028下一行"_s << u"[剧透]反转 下一行"_s;
    }

    void plainTextFromHtml()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(searchResultText::plainTextFromHtml(html), expected);
    }

    // A huge snippet is cut before layout: at most the single-line cut and an ellipsis.
    void hugeSnippetsAreCut()
    {
        // The input has 1,050,000 characters. The ellipsis is a single QChar, hence the limit plus
        // one.
        const QString excerpt = searchResultText::plainTextFromHtml(u"雨夜 "_s.repeated(350000));
        QCOMPARE(excerpt.size(), text::kSingleLineMaxLength + 1);
        QVERIFY(excerpt.endsWith(u'…'));

        // The two title characters stand behind 300,000 characters of opening tags, so a length
        // limit that counted markup could lose them.
        SingleResult result =
            hit(u"<b>"_s.repeated(100000) + u"标题"_s + u"</b>"_s.repeated(100000));
        result.content = u"雨夜 "_s.repeated(350000);
        ThreadSearchResultCard card(result);
        QCOMPARE(card.findChild<QLabel*>(u"search-result-title"_s)->text(), u"标题"_s);
        QCOMPARE(card.findChild<QLabel*>(u"search-result-excerpt"_s)->text(), excerpt);
    }

    void singleLineTextsAreMadeSafe()
    {
        // The override disappears and the newline turns into a space. Unlike plainTextFromHtml(),
        // this path does not trim, so the pill's name below ends in a space.
        SingleResult result = hit(u"t"_s, u"步行\u202e街\n"_s);
        // The _s literal keeps its full length, so the null character really is in the string and
        // does not end it.
        result.username = u"\u202e雨夜\u0000行人"_s;
        result.addTimeDisplay = u"3小时\u202e前"_s;
        // U+0085 is dropped as a control character and leaves no space, unlike the newline in the
        // forum name.
        result.badge = QList<ResultBadge>{{u"精\u0085华"_s, u"#ff6600"_s}};
        ThreadSearchResultCard card(result);
        QCOMPARE(card.findChild<SearchResultMetaItem*>(u"search-result-author"_s)->text(),
                 u"雨夜行人"_s);
        QCOMPARE(card.findChild<SearchResultMetaItem*>(u"search-result-time"_s)->text(),
                 u"2023-11-15 06:13:20 (3小时前)"_s);
        QCOMPARE(card.findChild<SearchResultForumPill*>(u"search-result-forum-pill"_s)->name(),
                 u"步行街 "_s);
        QCOMPARE(card.findChild<SearchResultBadgePill*>(u"search-result-badge-0"_s)->name(),
                 u"精华"_s);
    }

    void displayTitleFallsBackWhenEmpty()
    {
        // The title is not empty as html, only after its tags and spaces are gone, so the check
        // for the fallback must come after the conversion.
        QCOMPARE(searchResultText::displayTitle(hit(u"<em> </em><br>"_s)), u"无标题"_s);
        QCOMPARE(searchResultText::displayTitle(hit(u"<em>雨</em>"_s)), u"雨"_s);
    }

    void buildDisplayTimeText_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("addtime");
        // 1700000000 is 2023-11-15 06:13:20 in Asia/Shanghai.
        QTest::newRow("chinese relative")
            << u" 3小时前 "_s << u"2023-11-15 06:13:20 (3小时前)"_s << u"1700000000"_s;
        QTest::newRow("english relative")
            << u"just now"_s << u"2023-11-15 06:13:20 (just now)"_s << u"1700000000"_s;
        // A wording such as "11-15" adds nothing to the full date, so it is not repeated in
        // brackets.
        QTest::newRow("digits only") << u"11-15"_s << u"2023-11-15 06:13:20"_s << u"1700000000"_s;
        QTest::newRow("empty") << u"  "_s << u"2023-11-15 06:13:20"_s << u"1700000000"_s;
        // Without a valid time only the forum's wording shows, whatever it says.
        QTest::newRow("zero time") << u" 3小时前 "_s << u"3小时前"_s << u"0"_s;
        QTest::newRow("negative time") << u"2023-11-15"_s << u"2023-11-15"_s << u"-5"_s;
        QTest::newRow("not a number") << u"just now"_s << u"just now"_s << u"12abc"_s;
        QTest::newRow("missing time, no wording") << QString() << QString() << QString();
        // The number parses but is no usable date, and with no wording either the result is empty.
        QTest::newRow("far beyond range") << QString() << QString() << u"99999999999999"_s;
    }

    void buildDisplayTimeText()
    {
        QFETCH(QString, display);
        QFETCH(QString, expected);
        QFETCH(QString, addtime);
        // hit() sets a valid addtime, so every row overwrites it, also with an empty string.
        SingleResult result = hit(u"t"_s);
        result.addTimeDisplay = display;
        result.addtime = addtime;
        QCOMPARE(searchResultText::buildDisplayTimeText(result), expected);
        ThreadSearchResultCard card(result);
        auto* time = card.findChild<SearchResultMetaItem*>(u"search-result-time"_s);
        // An empty text must leave the item out altogether instead of showing a blank one.
        QCOMPARE(time != nullptr, !expected.isEmpty());
    }

    void parseHexColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");
        // An invalid QVariant stands for "no colour"; the test compares isValid() with
        // has_value().
        const QVariant none;
        QTest::newRow("hash six") << u"#ff6600"_s << QVariant(QColor(0xff, 0x66, 0x00));
        QTest::newRow("lower 0x six") << u"0xFF6600"_s << QVariant(QColor(0xff, 0x66, 0x00));
        // Eight digits put alpha first: 80 is the alpha and 11, 22, 33 are red, green and blue,
        // whereas the QColor constructor takes alpha last. Outer spaces are ignored.
        QTest::newRow("hash eight") << u" #80112233 "_s << QVariant(QColor(0x11, 0x22, 0x33, 0x80));
        QTest::newRow("no prefix") << u"ff6600"_s << none;
        QTest::newRow("three digits") << u"#f60"_s << none;
        // Only the prefix is case-sensitive; the digits may be upper case, as in the 0xFF6600 row.
        QTest::newRow("upper 0X") << u"0XFF6600"_s << none;
        QTest::newRow("beyond f") << u"#gg6600"_s << none;
        // Eight characters follow the hash, so the length fits, but the plus sign is no hex digit.
        QTest::newRow("signed") << u"#+1234567"_s << none;
        QTest::newRow("empty") << u"   "_s << none;
    }

    void parseHexColor()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        const std::optional<QColor> color = searchResultText::parseHexColor(text);
        QCOMPARE(color.has_value(), expected.isValid());
        if (color) {
            QCOMPARE(color->rgba(), expected.value<QColor>().rgba());
        }
    }

    void badgesTakeTheirColourOrThePrimaryColour()
    {
        SingleResult result = hit(u"t"_s);
        // The second colour has three digits, which parseHexColor() rejects, so that badge takes
        // the primary colour of the scheme.
        result.badge = QList<ResultBadge>{{u"精华"_s, u"#e53935"_s}, {u"热帖"_s, u"#e53"_s}};
        ThreadSearchResultCard card(result);
        auto* own = card.findChild<SearchResultBadgePill*>(u"search-result-badge-0"_s);
        auto* fallback = card.findChild<SearchResultBadgePill*>(u"search-result-badge-1"_s);
        QVERIFY(own && fallback);
        QCOMPARE(own->color(), QColor(0xe5, 0x39, 0x35));
        QCOMPARE(fallback->color(), PelorandThemeContext::colorScheme(&card).primary);
    }

    void badgeRowOnlyForNonEmptyList()
    {
        SingleResult result = hit(u"t"_s);
        result.badge = QList<ResultBadge>{};
        ThreadSearchResultCard card(result);
        QVERIFY(!card.findChild<QWidget*>(u"search-result-badges"_s));
    }

    void forumPill_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fid");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("otherBoard");
        QTest::newRow("our board") << u"步行街"_s << u"788"_s << true << false;
        QTest::newRow("other board") << u"湿乎乎的话题"_s << u"34"_s << true << true;
        // Without a name there is no pill, whatever the fid; otherBoard is not looked at in this
        // row.
        QTest::newRow("blank name") << u"   "_s << u"34"_s << false << false;
    }

    void forumPill()
    {
        QFETCH(QString, name);
        QFETCH(QString, fid);
        QFETCH(bool, shown);
        QFETCH(bool, otherBoard);
        ThreadSearchResultCard card(hit(u"t"_s, name, fid));
        auto* pill = card.findChild<SearchResultForumPill*>(u"search-result-forum-pill"_s);
        QCOMPARE(pill != nullptr, shown);
        if (pill) {
            QCOMPARE(pill->name(), name);
            QCOMPARE(pill->isOtherBoard(), otherBoard);
        }
    }

    void showsTitleExcerptAndCounts()
    {
        SingleResult result = hit(u"<em>雨</em>天<br>出门"_s);
        result.content = u"<p>带伞</p>"_s;
        ThreadSearchResultCard card(result);
        QCOMPARE(card.findChild<QLabel*>(u"search-result-title"_s)->text(), u"雨天 出门"_s);
        QCOMPARE(card.findChild<QLabel*>(u"search-result-excerpt"_s)->text(), u"带伞"_s);
        QStringList counts;
        // The texts are compared as a list, so the order of the items counts as well: replies,
        // lights, recommendations, with the numbers from hit().
        for (auto* item : card.findChild<QWidget*>(u"search-result-counts"_s)
                              ->findChildren<SearchResultMetaItem*>()) {
            counts.append(item->text());
        }
        QCOMPARE(counts, (QStringList{u"12回复"_s, u"3亮"_s, u"5推荐"_s}));

        // Without content the excerpt label must not exist at all, which an empty label would not
        // satisfy.
        result.content.reset();
        ThreadSearchResultCard bare(result);
        QVERIFY(!bare.findChild<QLabel*>(u"search-result-excerpt"_s));
    }

    void tapEmitsOnce()
    {
        ThreadSearchResultCard card(hit(u"t"_s));
        // The card is a window of its own here and gets its size by hand; the press at (10, 10)
        // further down has to land inside it.
        card.resize(480, card.heightForWidth(480));
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QSignalSpy spy(&card, &ThreadSearchResultCard::tapped);
        // On a child the click still reaches the card.
        QTest::mouseClick(card.findChild<QWidget*>(u"search-result-title"_s), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        // Return and Space each count as one tap, which takes the total from 1 to 3.
        QTest::keyClick(&card, Qt::Key_Return);
        QTest::keyClick(&card, Qt::Key_Space);
        QCOMPARE(spy.count(), 3);
        // Released outside the card, a press is no tap.
        QTest::mousePress(&card, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(&card, Qt::LeftButton, {}, QPoint(-5, -5));
        QCOMPARE(spy.count(), 3);
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it.
QTEST_MAIN(TestThreadSearchResultCard)
#include "test_thread_search_result_card.moc"
