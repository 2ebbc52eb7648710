/*
 * Runs the hand-written text scans over small and huge inputs and checks them against literal
 * results. A small row carries a rule as an int, a text and the expected text; byScan and
 * byPattern turn the int back into a Rule, and both must reach the same result, so scan and
 * regular expression cannot drift apart unnoticed. Huge rows go through byScan alone, under a
 * limit on thread CPU time. The last pair of methods holds replaceEmptyTags against its own
 * regular expression in the same way.
 */
#include "support/thread_cpu_time.h"
#include "utils/html/html_tag_text.h"
#include "utils/media_marker_text.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The test columns hold a Rule as an int, so each row casts it to int and each test method casts
// it back. A new rule needs a case in both byScan and byPattern.
enum class Rule { markerOnly, markerToSlash, removeTags };

QString byScan(Rule rule, const QString& text)
{
    switch (rule) {
    case Rule::markerOnly:
        return mediaMarkerText::keepMarkerOnly(text);
    case Rule::markerToSlash:
        return mediaMarkerText::keepMarkerToFirstSlash(text);
    case Rule::removeTags:
        return htmlTagText::removeTags(text);
    }
    // An int outside the three rules ends here as an empty string, which would then be compared
    // with the row's expected text.
    return {};
}

// Replaces every match with its first capture group, so group 1 of both marker patterns has to
// hold exactly the text to keep. Tags have nothing to keep and are simply removed.
QString byPattern(Rule rule, const QString& text)
{
    QString result = text;
    switch (rule) {
    case Rule::markerOnly:
        return result.replace(QRegularExpression(mediaMarkerText::keepMarkerOnlyPattern()),
                              u"\\1"_s);
    case Rule::markerToSlash:
        return result.replace(QRegularExpression(mediaMarkerText::keepMarkerToFirstSlashPattern()),
                              u"\\1"_s);
    case Rule::removeTags:
        return result.remove(QRegularExpression(u"<[^>]+>"_s));
    }
    return {};
}

} // namespace

class TestMediaMarkerText final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scansAgreeWithThePatterns_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        const auto only = int(Rule::markerOnly);
        const auto slash = int(Rule::markerToSlash);
        const auto tags = int(Rule::removeTags);
        // The address has several slashes and one /quality near its end, so both marker rules find
        // something to cut, at different places.
        const QString url = u"https://i.vizu.test/a/b.jpg?x-oss-process=image/quality,q_80"_s;

        QTest::newRow("only: words, marker, address")
            << only << u"好图 [图片]"_s + url << u"好图 [图片]"_s;
        QTest::newRow("only: no quality")
            << only << u"看 [图片]https://a/b.jpg"_s << u"看 [图片]https://a/b.jpg"_s;
        QTest::newRow("only: quality before the marker")
            << only << u"/quality [视频] x"_s << u"/quality [视频] x"_s;
        QTest::newRow("only: quality right after") << only << u"[多图]/quality"_s << u"[多图]"_s;
        // Marker and /quality must stand on the same line; the \n between them keeps the text
        // whole.
        QTest::newRow("only: marker on an earlier line")
            << only << u"[图片]x\ny/quality"_s << u"[图片]x\ny/quality"_s;
        // The earlier line is untouched, and " z" after /quality is dropped with the rest of the
        // last line.
        QTest::newRow("only: marker on the last line")
            << only << u"a\n[图片]x/quality z"_s << u"a\n[图片]"_s;
        // Even a single line break after /quality prevents the cut: what is dropped has to reach
        // the very end of the text.
        QTest::newRow("only: line break after quality")
            << only << u"[图片]/quality\n"_s << u"[图片]/quality\n"_s;
        QTest::newRow("only: carriage return and U+2028 break lines")
            << only << u"[图片]a\r/quality"_s << u"[图片]a\r/quality"_s;
        QTest::newRow("only: U+2029")
            << only << u"[图片]\u2029[视频]/quality"_s << u"[图片]\u2029[视频]"_s;
        // The leftmost marker wins. The two later markers and both /quality parts lie in the
        // dropped stretch.
        QTest::newRow("only: first of several markers")
            << only << u"[视频][图片]a/quality[多图]/quality"_s << u"[视频]"_s;
        QTest::newRow("only: broken marker")
            << only << u"[图片 x/quality"_s << u"[图片 x/quality"_s;
        QTest::newRow("only: bidi and controls kept before")
            << only << u"\u202e\u0001[图片]\u0000/quality"_s << u"\u202e\u0001[图片]"_s;
        QTest::newRow("only: empty") << only << QString() << QString();

        QTest::newRow("slash: keeps scheme and colon")
            << slash << u"好图 [图片]"_s + url << u"好图 [图片]https:"_s;
        QTest::newRow("slash: address starts with a slash")
            << slash << u"[图片]/a/quality"_s << u"[图片]"_s;
        // A line break before the first slash does no harm, unlike one between that slash and
        // /quality, as the next row shows.
        QTest::newRow("slash: the kept part crosses a line")
            << slash << u"[图片]ab\ncd/x/quality"_s << u"[图片]ab\ncd"_s;
        QTest::newRow("slash: a line break after the slash")
            << slash << u"[图片]ab/cd\n/quality"_s << u"[图片]ab/cd\n/quality"_s;
        // The first marker fails because a line break follows its slash, so the search goes on to
        // the second. There the slash of /quality is itself the first slash, and "[视频]c" stays.
        QTest::newRow("slash: a later marker after the break")
            << slash << u"[图片]a/b\n[视频]c/quality"_s << u"[图片]a/b\n[视频]c"_s;
        QTest::newRow("slash: no slash at all") << slash << u"[图片]abc"_s << u"[图片]abc"_s;
        QTest::newRow("slash: quality before the marker")
            << slash << u"/quality[图片]abc/x"_s << u"/quality[图片]abc/x"_s;
        // Both markers would reach the same slash; starting from the first keeps everything before
        // it.
        QTest::newRow("slash: markers share the slash")
            << slash << u"[图片]a[视频]b/quality"_s << u"[图片]a[视频]b"_s;
        QTest::newRow("slash: escaped angle brackets")
            << slash << u"\\u003C[多图]\\u003E/quality"_s << u"\\u003C[多图]\\u003E"_s;

        QTest::newRow("tags: plain") << tags << u"a<b>c</b>d"_s << u"acd"_s;
        // A tag needs at least one character between its brackets, as the + in the pattern
        // demands.
        QTest::newRow("tags: empty brackets stay") << tags << u"a<>b"_s << u"a<>b"_s;
        QTest::newRow("tags: unclosed stays") << tags << u"a<b c"_s << u"a<b c"_s;
        // A tag runs from the first < to the next >, so the second < is swallowed as content:
        // "<a<b>" goes as one piece.
        QTest::newRow("tags: nested opener") << tags << u"x<a<b>y"_s << u"xy"_s;
        QTest::newRow("tags: across lines") << tags << u"x<a\nb>y"_s << u"xy"_s;
        // The empty pair is stepped over without hiding the tag right behind it.
        QTest::newRow("tags: after <>") << tags << u"<><a>b"_s << u"<>b"_s;
        QTest::newRow("tags: lone closer") << tags << u"a>b<"_s << u"a>b<"_s;
        QTest::newRow("tags: double escaped entity")
            << tags << u"&amp;lt;b&gt;"_s << u"&amp;lt;b&gt;"_s;
    }

    // The scan is compared first, so the failing line tells whether the scan or the pattern left
    // the expected text.
    void scansAgreeWithThePatterns()
    {
        QFETCH(int, rule);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(byScan(Rule(rule), text), expected);
        QCOMPARE(byPattern(Rule(rule), text), expected);
    }

    // Rows the patterns cannot run in time without the engine's JIT: a megabyte of markers and
    // slashes. The scans are linear; the results are known without the pattern.
    void hugeRowsStayLinear_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // Five UTF-16 units repeated 200,000 times make a million. Each marker is a possible
        // start, so searching the rest again from each one would be quadratic.
        const QString markers = u"[图片]/"_s.repeated(200'000);
        QTest::newRow("only: markers and slashes, no quality")
            << int(Rule::markerOnly) << markers << markers;
        QTest::newRow("slash: markers and slashes, quality at the end")
            << int(Rule::markerToSlash) << markers + u"/quality"_s << u"[图片]"_s;
        // Each "/qualit" is followed by "[" or the end, so every candidate fails on its last
        // letter.
        const QString noQuality = u"[视频]/qualit"_s.repeated(100'000);
        QTest::newRow("slash: near misses") << int(Rule::markerToSlash) << noQuality << noQuality;
        // The closing /quality stands on a line of its own, so no marker's first slash reaches it
        // and the text stays whole.
        const QString lines = u"[图片]a/b\n"_s.repeated(100'000) + u"/quality"_s;
        QTest::newRow("slash: every slash before a line break")
            << int(Rule::markerToSlash) << lines << lines;
        // With 1,048,576 openers, looking for a closer afresh from each would take about 5.5 *
        // 10^11 steps. One failed search must settle the matter for all later openers.
        const QString openers = u"<"_s.repeated(1 << 20);
        QTest::newRow("tags: openers without a closer")
            << int(Rule::removeTags) << openers << openers;
    }

    void hugeRowsStayLinear()
    {
        QFETCH(int, rule);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        ThreadCpuTimer timer;
        timer.start();
        const QString result = byScan(Rule(rule), text);
        // Far above a linear scan even in a sanitised build, far below a backtracking one.
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(result, expected);
    }

    void emptyTagsAsLineBreaks_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("closing");
        QTest::addColumn<QString>("expected");
        // Blanks may stand before the slash but not between slash and bracket, so "<br \t/>"
        // becomes a bar and "<br / >" stays.
        QTest::newRow("br forms") << u"a<br>b<BR/>c<br \t/>d<br / >e"_s << false
                                  << u"a|b|c|d<br / >e"_s;
        QTest::newRow("br with attributes stays")
            << u"a<br class=x>b"_s << false << u"a<br class=x>b"_s;
        QTest::newRow("no longer names") << u"<brx>"_s << false << u"<brx>"_s;
        // Names match whole and in any letter case: </DIV > counts, </pre> is not taken for </p>,
        // and the start tag <p> stays because end tags are asked for.
        QTest::newRow("end tags") << u"a</p>b</DIV >c</li\n>d</pre>e<p>"_s << true
                                  << u"a|b|c|d</pre>e<p>"_s;
    }

    void emptyTagsAsLineBreaks()
    {
        QFETCH(QString, html);
        QFETCH(bool, closing);
        QFETCH(QString, expected);
        const QStringList names =
            closing ? QStringList{u"p"_s, u"div"_s, u"li"_s} : QStringList{u"br"_s};
        QCOMPARE(htmlTagText::replaceEmptyTags(html, names, closing, u"|"), expected);
        // The alternatives here repeat the names list above; a name added to one has to be added
        // to the other.
        const QString pattern = closing ? u"</(?:p|div|li)\\s*>"_s : u"<br\\s*/?>"_s;
        QString byRegex = html;
        byRegex.replace(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption),
                        u"|"_s);
        QCOMPARE(byRegex, expected);
    }
};

QTEST_APPLESS_MAIN(TestMediaMarkerText)
#include "test_media_marker_text.moc"
