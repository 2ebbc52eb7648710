/*
 * Checks the function that turns arbitrary text into one bounded display line: controls and
 * direction overrides are dropped, line breaks become spaces, and overlong text is cut with an
 * ellipsis. A second function wraps the cleaned line in direction isolates.
 */
#include "utils/single_line_text.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestSingleLineText final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void singleLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("expected");
        const int plenty = int(text::kSingleLineMaxLength);
        QTest::newRow("plain") << u"雨夜 the show"_s << plenty << u"雨夜 the show"_s;
        QTest::newRow("empty") << QString() << plenty << QString();
        QTest::newRow("C0 controls go")
            << u"a\u0000b\u0007c\u001bd\u001fe"_s << plenty << u"abcde"_s;
        QTest::newRow("DEL and C1 go")
            << u"a\u007fb\u0080c\u0085d\u009fe"_s << plenty << u"abcde"_s;
        QTest::newRow("replacement characters go")
            << u"卡片\ufffd标题\ufffd"_s << plenty << u"卡片标题"_s;
        // Breaks are replaced one for one, so \r\n leaves two spaces.
        QTest::newRow("line breaks become spaces")
            << u"one\ntwo\r\nthree\tfour\u2028five\u2029six"_s << plenty
            << u"one two  three four five six"_s;
        QTest::newRow("override cannot reverse the rest")
            << u"[剧透]\u202eevil.exe"_s << plenty << u"[剧透]evil.exe"_s;
        QTest::newRow("embeddings and isolates go")
            << u"\u202aa\u202bb\u202cc\u202dd\u2066e\u2067f\u2068g\u2069"_s << plenty
            << u"abcdefg"_s;
        QTest::newRow("plain marks and non-Latin text stay")
            << u"\u200fשלום\u200e عربي\u061c"_s << plenty << u"\u200fשלום\u200e عربي\u061c"_s;
        // These characters lie just outside the dropped ranges U+0080 to U+009F, U+202A to U+202E
        // and U+2066 to U+2069; a range one too wide would lose one of them.
        QTest::newRow("neighbours of the ranges stay")
            << u"\u00a0\u2029x\u202f\u2065\u206a"_s << plenty << u"\u00a0 x\u202f\u2065\u206a"_s;
        // The limit applies to the kept text, and the ellipsis comes on top: limit 4 gives five
        // characters.
        QTest::newRow("cut with an ellipsis") << u"abcdef"_s << 4 << u"abcd…"_s;
        QTest::newRow("exact length is not cut") << u"abcd"_s << 4 << u"abcd"_s;
        // Dropping comes before counting. Seven characters go in, but the four that remain just
        // fit.
        QTest::newRow("dropped marks do not count")
            << u"\u202e\u202e\u202eabcd"_s << 4 << u"abcd"_s;
        // The emoji takes two UTF-16 units. A cut after four would leave half of it, so the line
        // ends after three.
        QTest::newRow("surrogate pair is not split") << u"abc\U0001F600d"_s << 4 << u"abc…"_s;
        QTest::newRow("surrogate pair that fits") << u"ab\U0001F600d"_s << 4 << u"ab\U0001F600…"_s;
    }
    void singleLine()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLength);
        QFETCH(QString, expected);
        QCOMPARE(text::singleLine(text, maxLength), expected);
    }

    void defaultCapBoundsAHugeText()
    {
        const QString huge = u"雨"_s.repeated(1 << 20);
        const QString line = text::singleLine(huge);
        // The extra one is the ellipsis.
        QCOMPARE(line.size(), text::kSingleLineMaxLength + 1);
        QVERIFY(line.endsWith(u'…'));
    }

    void isolatedWrapsTheCleanText()
    {
        // Isolate marks in the text itself are dropped first, so it cannot close the wrapper
        // early.
        QCOMPARE(text::isolatedSingleLine(u"a\u202eb\nc"_s), u"\u2068ab c\u2069"_s);
        QCOMPARE(text::isolatedSingleLine(QString()), u"\u2068\u2069"_s);
    }
};

QTEST_GUILESS_MAIN(TestSingleLineText)
#include "test_single_line_text.moc"
