/*
 * Checks the functions that turn loaded private messages into what a conversation shows: the
 * order, the day dividers, the other side's message, the header's values and its height. They are
 * plain functions, so the tests build messages by value and compare results, without a server or
 * an event loop. The list from orderedMessages() feeds buildEntries(), and the lists given to
 * resolveCounterpart() and headerValues() are likewise written oldest first.
 */
#include "viewModels/message/private_message_conversation.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace privateMessageConversation;

namespace {

// The three numbers have the same type, so swapping them compiles; the order is pmid, puid,
// createTime. In the tests of the counterpart and the header, puid 10 is the logged-in user and 20
// the other side.
SinglePrivateMessage message(qint64 pmid, qint64 puid, qint64 createTime,
                             const QString& nickName = {}, const QString& headerPic = {})
{
    SinglePrivateMessage value;
    value.pmid = pmid;
    value.puid = puid;
    value.createTime = createTime;
    value.nickName = nickName;
    value.headerPic = headerPic;
    return value;
}

QList<qint64> pmidsOf(const QList<SinglePrivateMessage>& messages)
{
    QList<qint64> out;
    for (const auto& m : messages) {
        out.append(m.pmid);
    }
    return out;
}

} // namespace

class TestPrivateMessageConversation final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void orderByTimeThenPmidWithDayDividers()
    {
        // Noon in local time is far from midnight, so the five seconds added below stay on the
        // same day.
        const QDateTime noon(QDate(2025, 3, 1), QTime(12, 0));
        const qint64 day1 = noon.toSecsSinceEpoch();
        const qint64 day2 = noon.addDays(1).toSecsSinceEpoch();
        // Newest first, as the pages come, with a tie in time.
        const QList<SinglePrivateMessage> loaded{message(9, 1, day2), message(7, 2, day1 + 5),
                                                 message(5, 1, day1 + 5), message(3, 2, day1)};
        const auto ordered = orderedMessages(loaded);
        QCOMPARE(pmidsOf(ordered), (QList<qint64>{3, 5, 7, 9}));

        const auto entries = buildEntries(ordered);
        // Four messages and two dividers: March 1 at index 0, messages 3, 5 and 7 at 1 to 3, March
        // 2 at 4, message 9 at 5.
        QCOMPARE(entries.size(), 6);
        // std::get throws when the entry is of the other kind, so these lines check the kind as
        // well as the value.
        QCOMPARE(std::get<DateDividerEntry>(entries[0]).day, QDate(2025, 3, 1));
        QCOMPARE(std::get<MessageEntry>(entries[1]).message.pmid, 3);
        QCOMPARE(std::get<MessageEntry>(entries[3]).message.pmid, 7);
        QCOMPARE(std::get<DateDividerEntry>(entries[4]).day, QDate(2025, 3, 2));
        QCOMPARE(std::get<MessageEntry>(entries[5]).message.pmid, 9);
        // No messages give no entries, not even a divider.
        QVERIFY(buildEntries({}).isEmpty());
    }

    void counterpart_data()
    {
        QTest::addColumn<QList<SinglePrivateMessage>>("ordered");
        QTest::addColumn<std::optional<qint64>>("loginPuid");
        QTest::addColumn<qint64>("expectedPmid");
        // Message 4 is the newest, but it is the user's own, so the newest of the other side is 3.
        const QList<SinglePrivateMessage> mixed{message(1, 20, 1), message(2, 10, 2),
                                                message(3, 20, 3), message(4, 10, 4)};
        QTest::newRow("newest of the other side")
            << mixed << std::optional<qint64>(10) << qint64(3);
        // Without the login id the sides cannot be told apart, so the newest message of all is
        // taken.
        QTest::newRow("unknown user: newest") << mixed << std::optional<qint64>() << qint64(4);
        QTest::newRow("all own: newest")
            << QList<SinglePrivateMessage>{message(1, 10, 1), message(2, 10, 2)}
            << std::optional<qint64>(10) << qint64(2);
        // The expected -1 means that no message is found; counterpart() maps an empty result to
        // it.
        QTest::newRow("none") << QList<SinglePrivateMessage>{} << std::optional<qint64>(10)
                              << qint64(-1);
    }

    void counterpart()
    {
        QFETCH(QList<SinglePrivateMessage>, ordered);
        QFETCH(std::optional<qint64>, loginPuid);
        QFETCH(qint64, expectedPmid);
        const auto found = resolveCounterpart(ordered, loginPuid);
        QCOMPARE(found ? found->pmid : -1, expectedPmid);
    }

    void headerValues_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QList<SinglePrivateMessage>>("ordered");
        QTest::addColumn<std::optional<QString>>("pageTitle");
        QTest::addColumn<qint64>("isSystem");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<qint64>("count");
        const std::optional<QString> none;
        const QList<SinglePrivateMessage> own{
            message(1, 10, 1, u"我"_s, u"https://img.vizu.test/me.png"_s)};
        const QList<SinglePrivateMessage> both{
            message(1, 20, 1, u"对方"_s, u"https://img.vizu.test/o.png"_s),
            message(2, 10, 2, u"我"_s, u"https://img.vizu.test/me.png"_s)};
        // The other side's nickname and picture win over the title the page was opened with.
        QTest::newRow("counterpart names it")
            << true << both << std::optional(u"路由"_s) << qint64(0) << u"对方"_s
            << u"https://img.vizu.test/o.png"_s << qint64(42);
        QTest::newRow("all own shows the user") << true << own << none << qint64(0) << u"我"_s
                                                << u"https://img.vizu.test/me.png"_s << qint64(42);
        // With just the user's own messages, a given title replaces both the own name and the own
        // picture; the row above, without a title, keeps them.
        QTest::newRow("all own, opened with a name: the name")
            << true << own << std::optional(u"路由"_s) << qint64(0) << u"路由"_s << u"page.png"_s
            << qint64(42);
        QTest::newRow("empty: route title")
            << true << QList<SinglePrivateMessage>{} << std::optional(u"路由"_s) << qint64(0)
            << u"路由"_s << u"page.png"_s << qint64(42);
        QTest::newRow("empty system") << true << QList<SinglePrivateMessage>{} << none << qint64(1)
                                      << u"系统消息"_s << u"page.png"_s << qint64(42);
        // Without a detail the title is the general one and the count is 0.
        QTest::newRow("not loaded") << false << QList<SinglePrivateMessage>{} << none << qint64(0)
                                    << u"私信详情"_s << u"page.png"_s << qint64(0);
    }

    void headerValues()
    {
        QFETCH(bool, loaded);
        QFETCH(QList<SinglePrivateMessage>, ordered);
        QFETCH(std::optional<QString>, pageTitle);
        QFETCH(qint64, isSystem);
        QFETCH(QString, title);
        QFETCH(QString, avatar);
        QFETCH(qint64, count);
        std::optional<PrivateMessageDetail> detail;
        if (loaded) {
            detail.emplace();
            // Matches the puid of the own messages in the data rows, which is how they are
            // recognised as the user's.
            detail->loginPuid = 10;
            detail->isSystem = isSystem;
            // No row has more than two messages, so 42 can only come from the detail's total, not
            // from the length of the list.
            detail->page.total = 42;
            detail->interval = 5;
        }
        // The test method of the same name hides the function, so the namespace has to be written
        // out, as in headerHeight() below.
        const HeaderValues values =
            privateMessageConversation::headerValues(detail, ordered, pageTitle, u"page.png"_s);
        QCOMPARE(values.title, title);
        QCOMPARE(values.avatar, avatar);
        QCOMPARE(values.messageCount, count);
        QCOMPARE(values.isSystem, isSystem != 0);
        // The interval is absent, not 0, as long as no detail is loaded.
        QCOMPARE(values.interval, loaded ? std::optional<qint64>(5) : std::nullopt);
    }

    void headerHeight_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("height");
        // At scale 1 the first flag adds 30 (92 to 122) and the second 38 (to 160). A third adds
        // nothing.
        QTest::newRow("none") << 0 << 1.0 << 92;
        QTest::newRow("one") << 1 << 1.0 << 122;
        QTest::newRow("two") << 2 << 1.0 << 160;
        QTest::newRow("three") << 3 << 1.0 << 160;
        // Scale 2 adds 24 whatever the number of flags: 92 becomes 116, 122 becomes 146 and 160
        // becomes 184.
        QTest::newRow("none at 2") << 0 << 2.0 << 116;
        QTest::newRow("one at 2") << 1 << 2.0 << 146;
        QTest::newRow("three at 2") << 3 << 2.0 << 184;
        // A scale below 1 counts as 1: three flags at 0.8 give the same 160 as at 1.0.
        QTest::newRow("smaller text adds nothing") << 3 << 0.8 << 160;
    }

    void headerHeight()
    {
        QFETCH(int, flags);
        QFETCH(double, scale);
        QFETCH(int, height);
        QCOMPARE(privateMessageConversation::headerHeight(flags, scale), height);
    }
};

// No application object is created, so a function tested here must not come to depend on one.
QTEST_APPLESS_MAIN(TestPrivateMessageConversation)
#include "test_private_message_conversation.moc"
