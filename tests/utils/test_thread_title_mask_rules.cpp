/*
 * Table-driven tests for the spoiler prefix "[剧透]" at the front of a thread title: finding the
 * rule it matches, taking it off, and putting it on when a title is submitted. Qt Test runs each
 * slot once for every row its "_data" partner adds, so a new case is normally just a new row. The
 * rule lookup and the plain yes-or-no check are run on the same titles, which keeps their answers
 * in step.
 */
#include "utils/thread_title_mask_rules.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestThreadTitleMaskRules final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // White space before the prefix is skipped, but the prefix itself must match character for
    // character, ASCII brackets included.
    void match_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("masked");
        QTest::newRow("prefix") << u"[剧透]第三季结局"_s << true;
        QTest::newRow("after spaces") << u"   [剧透]结局"_s << true;
        QTest::newRow("after an ideographic space") << u"\u3000[剧透]结局"_s << true;
        // U+FEFF does not count as a space for QChar::isSpace(), so trimming white space alone
        // would leave it in front of the prefix and fail this row.
        QTest::newRow("after tab, no-break space and BOM") << u"\t\u00a0\ufeff[剧透]x"_s << true;
        QTest::newRow("prefix alone") << u"[剧透]"_s << true;
        QTest::newRow("full-width brackets") << u"【剧透】结局"_s << false;
        QTest::newRow("word with colon") << u"剧透：结局"_s << false;
        QTest::newRow("prefix later in the title") << u"结局[剧透]"_s << false;
        QTest::newRow("space inside the brackets") << u"[ 剧透]结局"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void match()
    {
        QFETCH(QString, title);
        QFETCH(bool, masked);
        const auto rule = matchThreadTitleMaskRule(title);
        QCOMPARE(rule.has_value(), masked);
        if (rule) {
            QCOMPARE(rule->label, u"剧透"_s);
        }
        QCOMPARE(hasSpoilerThreadTitlePrefix(title), masked);
    }

    void firstMatchingRuleOfTheList()
    {
        // The title matches the second prefix of the second rule and also the third rule. The
        // earlier rule wins, so the label is "雷".
        const QList<ThreadTitleMaskRule> rules{
            {QStringList{u"[预告]"_s}, u"预告"_s},
            {QStringList{u"[雷]"_s, u"[剧透]"_s}, u"雷"_s},
            {QStringList{u"[剧透]"_s}, u"剧透"_s},
        };
        QCOMPARE(matchThreadTitleMaskRule(u" [剧透]x"_s, rules)->label, u"雷"_s);
        QVERIFY(!matchThreadTitleMaskRule(u"[剧透]x"_s, {}));
        // The built-in list is pinned to one rule with one prefix; adding a rule means changing
        // these two lines as well.
        QCOMPARE(threadTitleMaskRules().size(), 1);
        QCOMPARE(threadTitleMaskRules().first().prefixes, QStringList{u"[剧透]"_s});
    }

    void removePrefix_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("prefix and spaces") << u"  [剧透]  结局"_s << u"结局"_s;
        // The leading space goes only together with a prefix; without one the title comes back
        // untouched.
        QTest::newRow("no prefix keeps its space") << u" 结局"_s << u" 结局"_s;
        QTest::newRow("doubled prefix loses one") << u"[剧透][剧透]x"_s << u"[剧透]x"_s;
        QTest::newRow("trailing space kept") << u"[剧透]结局 "_s << u"结局 "_s;
        QTest::newRow("prefix alone") << u"[剧透]"_s << QString();
    }
    void removePrefix()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(removeSpoilerThreadTitlePrefix(title), expected);
    }

    void titleForSubmission_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("spoiler");
        QTest::addColumn<QString>("expected");
        QTest::newRow("prefix with spaces") << u"  [剧透]  结局"_s << true << u"[剧透]结局"_s;
        QTest::newRow("space then title") << u" 结局"_s << true << u"[剧透]结局"_s;
        QTest::newRow("already prefixed") << u"[剧透]结局"_s << true << u"[剧透]结局"_s;
        // A clear flag does not strip a prefix already in the title; it passes the text through as
        // it is.
        QTest::newRow("flag clear keeps the prefix") << u"[剧透]结局"_s << false << u"[剧透]结局"_s;
        QTest::newRow("flag clear keeps spaces") << u" 结局 "_s << false << u" 结局 "_s;
        QTest::newRow("empty with flag") << QString() << true << u"[剧透]"_s;
    }
    void titleForSubmission()
    {
        QFETCH(QString, title);
        QFETCH(bool, spoiler);
        QFETCH(QString, expected);
        QCOMPARE(buildThreadTitleForSubmission(title, spoiler), expected);
    }
};

QTEST_GUILESS_MAIN(TestThreadTitleMaskRules)
#include "test_thread_title_mask_rules.moc"
