/*
 * Checks how a poll is read from JSON that may be loosely typed, and what is derived from it.
 * Vote::fromJson accepts numbers as text, falls back to defaults for missing values, and throws
 * std::invalid_argument where an object is required but something else is found. From the same
 * input it works out the poll type, each option's share of the votes, and which attachments count
 * as pictures. The layout and cancel questions are then answered from those results. The data
 * functions supply raw JSON fragments, which the tests join into a poll before parsing.
 */
#include "models/vote/vote.h"

#include <QTest>

#include <stdexcept>

// QTest stores column values by meta-type, so recordedChoice_data needs this type declared before
// it adds its column. The macro has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(std::optional<QList<qint64>>)

namespace {

Vote parse(const QByteArray& text)
{
    return Vote::fromJson(json::parse(text));
}

// A poll object of the given type whose options carry the given attachment members.
QByteArray pollWithAttachments(const QByteArray& votingType, const QList<QByteArray>& attachments)
{
    // Options are numbered from 1, and an empty fragment leaves its member out. Type 1 with the
    // fragments A and empty gives {"votingType":1,"voteDetailList":[{"sort":1,A},{"sort":2}]}.
    // Fragments go in unquoted, so a caller who wants JSON text has to supply the quotes.
    QByteArray options;
    for (qsizetype i = 0; i < attachments.size(); ++i) {
        options += (i ? "," : "") + QByteArray("{\"sort\":") + QByteArray::number(i + 1) +
                   (attachments.at(i).isEmpty() ? QByteArray() : "," + attachments.at(i)) + '}';
    }
    return "{" + (votingType.isEmpty() ? QByteArray() : "\"votingType\":" + votingType + ",") +
           "\"voteDetailList\":[" + options + "]}";
}

} // namespace

class TestVote final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsThePollObjectLeniently()
    {
        // Mixes types on purpose: numbers as text, a flag in capitals, a flag as 0 and a number
        // where text is expected. The three totals 9, 7 and 8 differ so that the ratios below
        // reveal which one was used.
        const Vote vote = parse(
            "{\"title\":\"新皮肤二选一\",\"puid\":\"1\",\"deadline\":0,\"voteNum\":9,"
            "\"votingForm\":2,\"userOptionLimit\":\"3\",\"userCount\":7,\"voteCount\":\"8\","
            "\"canVote\":\"TRUE\",\"voteDetailList\":["
            "{\"sort\":1,\"content\":\"夏日\",\"optionVoteCount\":\"6\","
            "\"attachment\":\"https://img.vizu.test/a.png\"},"
            "{\"sort\":\"2\",\"content\":25,\"optionVoteCount\":2,\"attachment\":\"null\"}],"
            "\"userVoteRecordList\":[1],\"userVoteRecordMap\":[{\"sort\":\"1\",\"voteCount\":1}],"
            "\"endTimeStr\":\" 2099-01-01 \",\"end\":0,\"votingType\":\"1\"}");
        QCOMPARE(vote.title, QStringLiteral("新皮肤二选一"));
        QCOMPARE(vote.userOptionLimit, 3);
        QCOMPARE(vote.userCount, 7);
        QCOMPARE(vote.voteCount, 8);
        QVERIFY(vote.canVote);
        // Text is kept as it came, with its outer spaces.
        QCOMPARE(vote.endTimeStr, QStringLiteral(" 2099-01-01 "));
        QVERIFY(!vote.end);
        QCOMPARE(vote.type, VoteType::dualImage);
        QCOMPARE(vote.options.size(), 2);
        // The ratio is the option's votes divided by voteCount: 6 / 8 = 0.75 here and 2 / 8 = 0.25
        // for the next option. Dividing by voteNum or userCount would give other values.
        QCOMPARE(vote.options.at(0),
                 (VoteOption{1, QStringLiteral("夏日"), 6,
                             QUrl(QStringLiteral("https://img.vizu.test/a.png")), 0.75}));
        // The number 25 becomes the text "25", and the attachment text "null" counts as no
        // picture.
        QCOMPARE(vote.options.at(1), (VoteOption{2, QStringLiteral("25"), 2, std::nullopt, 0.25}));
        // selectedSorts comes from userVoteRecordList, while userVoteRecords comes from
        // userVoteRecordMap, which is a JSON list of objects in spite of its name.
        QCOMPARE(vote.selectedSorts, std::optional<QList<qint64>>(QList<qint64>{1}));
        QCOMPARE(vote.userVoteRecords, (QList<UserVoteRecord>{{1, 1}}));
        // The type alone does not give the two-sided layout: the poll is dualImage, but its second
        // option has no picture.
        QVERIFY(!vote.isDualImageLayout());
        QVERIFY(vote.canCancelVote());
    }

    void missingValuesGiveDefaults()
    {
        const Vote vote = parse("{}");
        QCOMPARE(vote, Vote{});
        QCOMPARE(vote.type, VoteType::noImage);
        // An empty optional means that no choice was recorded at all, which differs from an empty
        // list; recordedChoice covers both.
        QVERIFY(!vote.selectedSorts);
    }

    void votingTypeOneIsAPicturePoll_data()
    {
        QTest::addColumn<QByteArray>("votingType");
        QTest::addColumn<VoteType>("expected");
        QTest::newRow("1") << QByteArray("1") << VoteType::dualImage;
        QTest::newRow("text 1") << QByteArray("\"1\"") << VoteType::dualImage;
        QTest::newRow("0") << QByteArray("0") << VoteType::noImage;
        QTest::newRow("2") << QByteArray("2") << VoteType::noImage;
        QTest::newRow("text not a number") << QByteArray("\"picture\"") << VoteType::noImage;
        QTest::newRow("null") << QByteArray("null") << VoteType::noImage;
        QTest::newRow("missing") << QByteArray() << VoteType::noImage;
    }
    void votingTypeOneIsAPicturePoll()
    {
        QFETCH(QByteArray, votingType);
        QFETCH(VoteType, expected);
        // With no options in the poll, the type can only come from votingType. Just 1, as number
        // or text, gives dualImage; anything else falls back to noImage and does not throw.
        QCOMPARE(parse(pollWithAttachments(votingType, {})).type, expected);
    }

    void ratioIsTheShareOfAllVotes_data()
    {
        QTest::addColumn<QByteArray>("voteCount");
        QTest::addColumn<QByteArray>("optionVoteCount");
        QTest::addColumn<double>("ratio");
        QTest::newRow("quarter") << QByteArray("4") << QByteArray("1") << 0.25;
        // A total of zero or less gives a ratio of 0, so there is no division by zero and no
        // negative share.
        QTest::newRow("no votes") << QByteArray("0") << QByteArray("5") << 0.0;
        QTest::newRow("negative total") << QByteArray("-3") << QByteArray("2") << 0.0;
        QTest::newRow("total missing") << QByteArray("null") << QByteArray("2") << 0.0;
        // 20 / 10 stays 2.0, so code that uses the ratio can meet values above 1.
        QTest::newRow("above the total is not clamped")
            << QByteArray("\"10\"") << QByteArray("20") << 2.0;
    }
    void ratioIsTheShareOfAllVotes()
    {
        QFETCH(QByteArray, voteCount);
        QFETCH(QByteArray, optionVoteCount);
        QFETCH(double, ratio);
        const Vote vote =
            parse("{\"voteCount\":" + voteCount +
                  ",\"voteDetailList\":[{\"optionVoteCount\":" + optionVoteCount + "}]}");
        QCOMPARE(vote.options.at(0).ratio, ratio);
    }

    void picturesMakeTheTwoSidedLayout_data()
    {
        QTest::addColumn<QByteArray>("votingType");
        QTest::addColumn<QList<QByteArray>>("attachments");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<bool>("dualLayout");
        const QByteArray a = "\"attachment\":\"https://img.vizu.test/a.png\"";
        const QByteArray b = "\"attachment\":\"https://img.vizu.test/b.png\"";
        QTest::newRow("two pictures") << QByteArray("1") << QList<QByteArray>{a, b} << 2 << true;
        QTest::newRow("text null")
            << QByteArray("1") << QList<QByteArray>{a, "\"attachment\":\"null\""} << 1 << false;
        QTest::newRow("json null")
            << QByteArray("1") << QList<QByteArray>{a, "\"attachment\":null"} << 1 << false;
        QTest::newRow("missing") << QByteArray("1") << QList<QByteArray>{a, QByteArray()} << 1
                                 << false;
        QTest::newRow("blank") << QByteArray("1") << QList<QByteArray>{a, "\"attachment\":\"  \""}
                               << 1 << false;
        // The bracket opens an IPv6 host that is never closed, so QUrl finds the text invalid. The
        // option itself is kept, just without a picture.
        QTest::newRow("not an address")
            << QByteArray("1") << QList<QByteArray>{a, "\"attachment\":\"http://[x\""} << 1
            << false;
        // Pictures on all options are not enough: three of them do not fit a layout with two
        // sides.
        QTest::newRow("three options")
            << QByteArray("1") << QList<QByteArray>{a, b, a} << 3 << false;
        // In a noImage poll the attachments are dropped while reading, hence a count of 0 although
        // both addresses are good.
        QTest::newRow("text poll ignores pictures")
            << QByteArray("0") << QList<QByteArray>{a, b} << 0 << false;
    }
    void picturesMakeTheTwoSidedLayout()
    {
        QFETCH(QByteArray, votingType);
        QFETCH(QList<QByteArray>, attachments);
        QFETCH(int, pictures);
        QFETCH(bool, dualLayout);
        const Vote vote = parse(pollWithAttachments(votingType, attachments));
        // Counts the options whose optional attachment holds a value, so a rejected attachment
        // shows up as a lower number.
        QCOMPARE(std::count_if(vote.options.cbegin(), vote.options.cend(),
                               [](const VoteOption& option) { return option.attachment; }),
                 pictures);
        QCOMPARE(vote.isDualImageLayout(), dualLayout);
    }

    void recordedChoice_data()
    {
        QTest::addColumn<QByteArray>("poll");
        QTest::addColumn<std::optional<QList<qint64>>>("selected");
        QTest::addColumn<bool>("canCancel");
        QTest::newRow("missing") << QByteArray("{}") << std::optional<QList<qint64>>() << false;
        QTest::newRow("not a list") << QByteArray("{\"userVoteRecordList\":\"2\"}")
                                    << std::optional<QList<qint64>>() << false;
        QTest::newRow("empty list") << QByteArray("{\"userVoteRecordList\":[]}")
                                    << std::optional<QList<qint64>>(QList<qint64>{}) << false;
        // A null element becomes 0 and is not skipped, so the list keeps its length of three.
        QTest::newRow("lenient elements")
            << QByteArray("{\"userVoteRecordList\":[2,\"3\",null]}")
            << std::optional<QList<qint64>>(QList<qint64>{2, 3, 0}) << true;
        // The choice stays readable after the poll has ended, but it can no longer be cancelled.
        QTest::newRow("ended poll") << QByteArray("{\"userVoteRecordList\":[2],\"end\":true}")
                                    << std::optional<QList<qint64>>(QList<qint64>{2}) << false;
    }
    void recordedChoice()
    {
        QFETCH(QByteArray, poll);
        QFETCH(std::optional<QList<qint64>>, selected);
        QFETCH(bool, canCancel);
        const Vote vote = parse(poll);
        QCOMPARE(vote.selectedSorts, selected);
        QCOMPARE(vote.hasUserSelection(), selected && !selected->isEmpty());
        QCOMPARE(vote.canCancelVote(), canCancel);
    }

    // Separates two kinds of bad input. A member that should be a list but is not reads as an
    // empty list, while a wrong element inside a real list, or a poll that is not an object, is
    // refused.
    void listsMustHoldObjects_data()
    {
        QTest::addColumn<QByteArray>("poll");
        QTest::addColumn<bool>("refused");
        QTest::newRow("option not an object") << QByteArray("{\"voteDetailList\":[{},1]}") << true;
        QTest::newRow("record not an object")
            << QByteArray("{\"userVoteRecordMap\":[\"1\"]}") << true;
        QTest::newRow("poll not an object") << QByteArray("[]") << true;
        QTest::newRow("option list not a list")
            << QByteArray("{\"voteDetailList\":{\"sort\":1}}") << false;
        QTest::newRow("record list not a list") << QByteArray("{\"userVoteRecordMap\":7}") << false;
    }
    void listsMustHoldObjects()
    {
        QFETCH(QByteArray, poll);
        QFETCH(bool, refused);
        bool threw = false;
        // One body serves both outcomes: the checks in the try block run only if nothing was
        // thrown, and the flag is compared afterwards. An exception of another type is not caught
        // here, so it still fails the test.
        try {
            const Vote vote = parse(poll);
            QVERIFY(vote.options.isEmpty());
            QVERIFY(vote.userVoteRecords.isEmpty());
        } catch (const std::invalid_argument&) {
            threw = true;
        }
        QCOMPARE(threw, refused);
    }

    void thousandsOfOptionsKeepTheirOrder()
    {
        QByteArray options;
        // Large enough to show a loss of order or a wrong count in a long list. Each option has
        // one vote of 20,000, so each ratio is 1 / 20000 = 0.00005.
        constexpr int count = 20'000;
        for (int sort = 1; sort <= count; ++sort) {
            options += (sort > 1 ? "," : "") + QByteArray("{\"sort\":") + QByteArray::number(sort) +
                       ",\"content\":\"选项\",\"optionVoteCount\":1}";
        }
        const Vote vote = parse("{\"voteCount\":" + QByteArray::number(count) +
                                ",\"voteDetailList\":[" + options + "]}");
        QCOMPARE(vote.options.size(), count);
        // Sorts run from 1 in input order, so the last option must carry the number 20,000.
        QCOMPARE(vote.options.last().sort, count);
        QCOMPARE(vote.options.first().ratio, 1.0 / count);
    }
};

// Runs the tests without creating an application object, so code tested here must not depend on
// one or on an event loop.
QTEST_APPLESS_MAIN(TestVote)
#include "test_vote.moc"
