/*
 * Checks when a draft counts as empty, and where a collapsed caret moves when it touches a block
 * embed. Both tables give documents as Delta JSON, which the test slots parse before calling the
 * helpers. Caret rows hold a selection and the expected new caret, or kStays when the rule must
 * leave it alone. The last slot calls the two placement helpers directly with positions outside
 * the text.
 */
#include "models/composer/quill_draft_utils.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Affinity = ComposerTextAffinity;
using Caret = std::optional<ComposerCollapsedSelection>;

Q_DECLARE_METATYPE(ComposerTextAffinity)

namespace {

// An empty optional is the answer for a selection that needs no change.
const Caret kStays;

Caret caret(qsizetype offset, Affinity affinity = Affinity::downstream)
{
    return ComposerCollapsedSelection{offset, affinity};
}

} // namespace

class TestQuillDraftUtils final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptiness_data()
    {
        QTest::addColumn<QString>("delta");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("emptyWithoutVotes");
        // The ideographic space U+3000 counts as blank, like the ASCII space and tab.
        QTest::newRow("blank lines") << u"[{\"insert\":\" \\t\\n\\u3000\\n\"}]"_s << true << true;
        QTest::newRow("text") << u"[{\"insert\":\"\\n a\\n\"}]"_s << false << false;
        // A poll is content for the first check but is ignored by the second, so the two answers
        // differ only in this row.
        QTest::newRow("only a poll")
            << u"[{\"insert\":{\"pelorand-vote-placeholder\":\"{}\"}},{\"insert\":\"\\n\"}]"_s
            << false << true;
        QTest::newRow("a divider") << u"[{\"insert\":{\"divider\":\"hr\"}}]"_s << false << false;
        // An unknown embed counts as content even with a null value, so a draft holding one is not
        // taken for empty.
        QTest::newRow("an unknown embed") << u"[{\"insert\":{\"x\":null}}]"_s << false << false;
        // A map without entries is skipped when the delta is read, so nothing is left to count.
        QTest::newRow("an embed map without entries") << u"[{\"insert\":{}}]"_s << true << true;
    }

    void emptiness()
    {
        QFETCH(QString, delta);
        QFETCH(bool, empty);
        QFETCH(bool, emptyWithoutVotes);
        const auto document = QuillDelta::fromJsonString(delta);
        QCOMPARE(isQuillDeltaMeaningfullyEmpty(document), empty);
        QCOMPARE(isQuillDeltaMeaningfullyEmptyExcludingVoteEmbeds(document), emptyWithoutVotes);
    }

    void caretRule_data()
    {
        QTest::addColumn<QString>("delta");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("extent");
        QTest::addColumn<Affinity>("affinity");
        QTest::addColumn<Caret>("expected");
        // "ab\n", a block embed at 3, "\ncd\n".
        const QString middle = u"[{\"insert\":\"ab\\n\"},{\"insert\":{\"pelorand-dice\":\"{}\"}},"
                               "{\"insert\":\"\\ncd\\n\"}]"_s;
        // The embed has a line to itself. Offset 3 lies right before it, so the caret goes back
        // over the break to 2, the end of "ab", and leans upstream to stay with that text.
        QTest::newRow("right before")
            << middle << 3 << 3 << Affinity::downstream << caret(2, Affinity::upstream);
        // Offset 4 is right after the embed and before its break, so the caret moves to 5, the
        // start of "cd".
        QTest::newRow("right after") << middle << 4 << 4 << Affinity::downstream << caret(5);
        // The offset is already right, but a downstream caret leans towards the embed, so only the
        // affinity changes. With upstream, in the next row, nothing is left to do.
        QTest::newRow("end of the line above, downstream")
            << middle << 2 << 2 << Affinity::downstream << caret(2, Affinity::upstream);
        QTest::newRow("end of the line above, upstream")
            << middle << 2 << 2 << Affinity::upstream << kStays;
        // The mirror case: at the start of the line below, an upstream caret leans back towards
        // the embed and is turned downstream.
        QTest::newRow("start of the line below, upstream")
            << middle << 5 << 5 << Affinity::upstream << caret(5);
        QTest::newRow("start of the line below, downstream")
            << middle << 5 << 5 << Affinity::downstream << kStays;
        QTest::newRow("range") << middle << 3 << 4 << Affinity::downstream << kStays;
        // The text is 8 units long, so offset 9 lies outside it; such a selection is left alone,
        // not clamped.
        QTest::newRow("beyond the text") << middle << 9 << 9 << Affinity::downstream << kStays;
        QTest::newRow("negative") << middle << -1 << -1 << Affinity::downstream << kStays;
        // The rule applies only to known block embeds. The offsets are those of the first row, so
        // the key alone makes the difference.
        QTest::newRow("unknown embed ignored")
            << u"[{\"insert\":\"ab\\n\"},{\"insert\":{\"x\":1}},{\"insert\":\"\\ncd\\n\"}]"_s << 3
            << 3 << Affinity::downstream << kStays;
        const QString opening = u"[{\"insert\":{\"divider\":\"hr\"}},{\"insert\":\"\\nab\\n\"}]"_s;
        // No line above exists to take the caret, so it stays at 0. After the embed, the next row
        // can still move it to 2.
        QTest::newRow("opening embed, caret at 0")
            << opening << 0 << 0 << Affinity::downstream << kStays;
        QTest::newRow("opening embed, caret at 1")
            << opening << 1 << 1 << Affinity::downstream << caret(2);
        // The embed is the last character and no line follows it, so there is nowhere to move the
        // caret.
        QTest::newRow("last character, caret after it")
            << u"[{\"insert\":\"a\\n\"},{\"insert\":{\"divider\":\"hr\"}}]"_s << 3 << 3
            << Affinity::downstream << kStays;
    }

    void caretRule()
    {
        QFETCH(QString, delta);
        QFETCH(int, base);
        QFETCH(int, extent);
        QFETCH(Affinity, affinity);
        QFETCH(Caret, expected);
        const auto document = QuillDelta::fromJsonString(delta);
        // The plain text must come from the same document, because the offsets are applied to
        // both.
        const auto result = normalizedCollapsedSelectionForBlockEmbeds(
            document, document.plainText(), {base, extent, affinity});
        // Compared first because a mismatch returns here; the expected caret is then known to hold
        // a value when it is dereferenced below.
        QCOMPARE(result.has_value(), expected.has_value());
        if (result) {
            QCOMPARE(result->offset, expected->offset);
            QCOMPARE(result->affinity, expected->affinity);
        }
    }

    void caretBeforeAndAfterClamp()
    {
        // Positions outside the text are clamped to its bounds: 7 gives 2, the length of "ab", and
        // -5 gives 0.
        QCOMPARE(collapsedSelectionBeforeBlockEmbed(7, u"ab"_s), *caret(2));
        QCOMPARE(collapsedSelectionAfterBlockEmbed(-5, u"ab"_s), *caret(0));
        QCOMPARE(collapsedSelectionAfterBlockEmbed(1, u"ab"_s), *caret(2));
    }
};

QTEST_GUILESS_MAIN(TestQuillDraftUtils)
#include "test_quill_draft_utils.moc"
