/*
 * Checks how a forum's own time wording is judged and shown. The first pair of functions asks
 * whether a wording counts as relative time under each of three rules; the second checks how
 * localTimeText joins a wording to a formatted time, or falls back on the wording when the time is
 * invalid. Rows hold all inputs and results, so a new case needs only a new row.
 */
#include "utils/local_time_text.h"

#include <QTest>

using namespace Qt::StringLiterals;
using text::RelativeWording;

// Test columns are stored by meta type; the declaration stands at global scope, ahead of the
// addColumn and QFETCH calls that use the enum.
Q_DECLARE_METATYPE(text::RelativeWording)

class TestLocalTimeText final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsAsRelativeTime_data()
    {
        QTest::addColumn<QString>("wording");
        QTest::addColumn<RelativeWording>("rule");
        QTest::addColumn<bool>("expected");
        // The rules differ in range and language: cjk ends at U+9FA5, han goes on to U+9FFF, and
        // english takes the shorter range plus English phrases in any letter case. U+9FA6
        // therefore passes under han alone.
        const auto cjk = RelativeWording::cjkIdeograph;
        const auto han = RelativeWording::hanCharacter;
        const auto english = RelativeWording::cjkOrEnglish;
        // Characters of the range are enough even next to a digit; the whole wording need not
        // consist of them.
        QTest::newRow("chinese, search") << u"3小时前"_s << english << true;
        QTest::newRow("english ago, search") << u"3 hours ago"_s << english << true;
        QTest::newRow("ago in capitals, search") << u"5 MINUTES AGO"_s << english << true;
        QTest::newRow("just now mixed case, search") << u"Just Now"_s << english << true;
        QTest::newRow("bare date, search") << u"2024-05-01"_s << english << false;
        QTest::newRow("empty, search") << QString() << english << false;
        QTest::newRow("english ago, cards") << u"3 hours ago"_s << cjk << false;
        QTest::newRow("english ago, floors") << u"just now"_s << han << false;
        // The ends of the two ranges.
        QTest::newRow("U+4E00, cards") << u"\u4E00"_s << cjk << true;
        QTest::newRow("U+9FA5, cards") << u"\u9FA5"_s << cjk << true;
        QTest::newRow("U+9FA6, cards") << u"\u9FA6"_s << cjk << false;
        QTest::newRow("U+9FA6, search") << u"\u9FA6"_s << english << false;
        QTest::newRow("U+9FA6, floors") << u"\u9FA6"_s << han << true;
        QTest::newRow("U+9FFF, floors") << u"\u9FFF"_s << han << true;
        QTest::newRow("U+A000, floors") << u"\uA000"_s << han << false;
        QTest::newRow("U+4DFF, floors") << u"\u4DFF"_s << han << false;
        QTest::newRow("kana, floors") << u"\u3042"_s << han << false;
    }
    void readsAsRelativeTime()
    {
        QFETCH(QString, wording);
        QFETCH(RelativeWording, rule);
        QFETCH(bool, expected);
        QCOMPARE(text::readsAsRelativeTime(wording, rule), expected);
    }

    void localTimeText_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("wording");
        QTest::addColumn<QString>("expected");
        // Built from a local date and time, so the expected text is the same in any time zone. The
        // single digits show the zero padding.
        const QDateTime time(QDate(2024, 5, 6), QTime(7, 8, 9));
        const QString full = u"2024-05-06 07:08:09"_s;
        QTest::newRow("relative, padded") << time << u" 3小时前 "_s << full + u" (3小时前)"_s;
        // With a valid time, a wording that is not relative is dropped.
        QTest::newRow("bare date") << time << u"2024-05-06"_s << full;
        // U+3000 is the ideographic space, so this wording is blank once trimmed.
        QTest::newRow("blank") << time << u" \u3000 "_s << full;
        QTest::newRow("no wording") << time << QString() << full;
        // The control character U+0007 and the direction override U+202E vanish, while the line
        // break becomes a space, giving "3小时 前".
        QTest::newRow("controls, line breaks and overrides")
            << time << u"3\u0007小时\n前\u202e"_s << full + u" (3小时 前)"_s;
        // Of 5000 characters the first 1000 stay, followed by an ellipsis inside the brackets.
        QTest::newRow("a huge wording is cut")
            << time << u"前"_s.repeated(5000) << full + u" ("_s + u"前"_s.repeated(1000) + u"…)"_s;
        // Without a time of its own, the forum's wording is all there is.
        QTest::newRow("invalid time, relative") << QDateTime() << u" 3小时前 "_s << u"3小时前"_s;
        // The same bare date that is dropped beside a valid time is kept here.
        QTest::newRow("invalid time, bare date")
            << QDateTime() << u"2024-05-06"_s << u"2024-05-06"_s;
        QTest::newRow("invalid time, nothing") << QDateTime() << QString() << QString();
    }
    void localTimeText()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, wording);
        QFETCH(QString, expected);
        QCOMPARE(text::localTimeText(time, wording), expected);
    }
};

QTEST_GUILESS_MAIN(TestLocalTimeText)
#include "test_local_time_text.moc"
