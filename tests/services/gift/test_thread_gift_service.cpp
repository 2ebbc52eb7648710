/*
 * Tests ThreadGiftService against fake forum routes: the gift catalogue, the coin balance, giving
 * a gift, the list of gifts given, and listing and collecting receivable coins. Results are
 * compared together with the requests the fake server recorded, so a test can show that an answer
 * was shared, kept or never asked for. Tests of overlapping loads hold an answer at a gate and let
 * a later action overtake it. The failures test runs one table of broken answers through the six
 * operations, with target and runOperation translating an operation name into a route and a call.
 */
#include "services/thread/thread_gift_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_gift_routes.h"
#include "support/hostile_json.h"
#include "support/scripted_answer.h"
#include "support/task_runner.h"
#include "utils/detach.h"

#include <QTest>

namespace {

using Service = ThreadGiftService;

const QString kApiHost = QStringLiteral("api.vizu.test");
const QString kLiteHost = QStringLiteral("lite-api.vizu.test");
const QString kGiftsPath = QStringLiteral("/1/8.0.68/bbsallapi/hcoin/v1/getThreadGifts");
const QString kHcoinPath = QStringLiteral("/1/8.0.68/bbsallapi/hcoin/v1/getHcoin");
const QString kGivePath = QStringLiteral("/1/8.0.68/bbsallapi/gift/v1/giveGift");
const QString kDetailPath = QStringLiteral("/1/8.0.68/bbsallapi/gift/v1/getThreadGiftDetailList");
const QString kReceivablePath = QStringLiteral("/3/8.0.68/bbsallapi/hcoin/v1/getToReceiveList");
const QString kReceivePath = QStringLiteral("/3/8.0.68/bbsallapi/hcoin/v1/receive");

const QString kTid = QStringLiteral("600001");
const QString kPid = QStringLiteral("11");
const QString kMe = QStringLiteral("12345678");
const QString kAuthor = QStringLiteral("87654321");

// Puts the balance in as a bare JSON number; balanceAnswers shows that the same number in quotes
// is refused.
QByteArray balanceBody(qint64 balance)
{
    return "{\"success\":true,\"msg\":\"success\",\"data\":" + QByteArray::number(balance) + '}';
}

} // namespace

class TestThreadGiftService final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    // Shared with the fake routes: a test sets values here to steer an answer, or reads them to
    // see what a request changed.
    std::shared_ptr<FakeGiftState> m_state;
    std::unique_ptr<Service> m_service;

    // Number of requests the server got for this route; an unchanged number after a call means
    // that the service answered from what it had.
    int count(const QString& host, const QString& path) const
    {
        return int(m_forum.server().findRequests(host, path).size());
    }

    // Success flag and the success text or the failure message of one operation.
    QPair<bool, QString> runOperation(const QString& operation)
    {
        // Generic because the operations return results of different types. The data is dropped,
        // which gives them one common return type.
        const auto outcome = [](const auto& result) {
            return qMakePair(result.isSuccess(), result.isSuccess() ? QString() : result.message());
        };
        if (operation == QLatin1String("gifts")) {
            return outcome(runTask(m_service->getThreadGifts()));
        }
        if (operation == QLatin1String("balance")) {
            return outcome(runTask(m_service->getHcoin()));
        }
        if (operation == QLatin1String("give")) {
            // The result of giving a gift carries a text on success, so here both outcomes yield a
            // string worth comparing.
            const auto result =
                runTask(m_service->giveGift(QStringLiteral("1"), kMe, kPid, kAuthor, kTid));
            return qMakePair(result.isSuccess(),
                             result.isSuccess() ? result.data() : result.message());
        }
        if (operation == QLatin1String("detail")) {
            return outcome(runTask(m_service->getThreadGiftDetailList(1, kPid, kTid)));
        }
        if (operation == QLatin1String("receivable")) {
            return outcome(runTask(m_service->getReceivableHcoinList()));
        }
        // Any name not matched above ends here, so a misspelt operation in a data row would run a
        // collection.
        const auto result = runTask(m_service->receiveHcoin({QStringLiteral("r-1001")}, kMe));
        return qMakePair(result.isSuccess(), result.isSuccess() ? result.data() : result.message());
    }

    // Method and path that runOperation's call will request. The two functions must agree on the
    // names and on the fallback to collecting, or a scripted answer would wait on a route that is
    // not called.
    static QPair<QByteArray, QString> target(const QString& operation)
    {
        if (operation == QLatin1String("gifts")) {
            return {"GET", kGiftsPath};
        }
        if (operation == QLatin1String("balance")) {
            return {"GET", kHcoinPath};
        }
        if (operation == QLatin1String("give")) {
            return {"POST", kGivePath};
        }
        if (operation == QLatin1String("detail")) {
            return {"GET", kDetailPath};
        }
        if (operation == QLatin1String("receivable")) {
            return {"GET", kReceivablePath};
        }
        return {"POST", kReceivePath};
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_forum.reset();
        // Registered after the reset, and before the service is made, so each test starts with
        // fresh gift state.
        m_state = registerFakeGiftRoutes(m_forum.server(), m_forum.endpoints().forumDomain);
        // A new service per test: it keeps the catalogue and the balance between calls, and these
        // must not carry over.
        m_service = std::make_unique<Service>(m_forum.client());
    }

    void catalogueIsLoadedOnceAndShared()
    {
        // Both calls are made before either is run to its end, so the second has to join the load
        // of the first.
        auto first = m_service->getThreadGifts();
        auto second = m_service->getThreadGifts();
        const auto a = runTask(std::move(first));
        const auto b = runTask(std::move(second));

        QVERIFY(a.isSuccess());
        QCOMPARE(a, b);
        QCOMPARE(a.data().size(), 4);
        QCOMPARE(
            a.data().first(),
            (ThreadGift{QStringLiteral("1"), QStringLiteral("http://img.vizu.test/gifts/1.png")}));
        QCOMPARE(count(kApiHost, kGiftsPath), 1);

        // By now the load is finished; the count stays at 1 because the catalogue was kept.
        QCOMPARE(runTask(m_service->getThreadGifts()), a);
        QCOMPARE(count(kApiHost, kGiftsPath), 1);
    }

    void failedCatalogueLoadIsAskedAgain()
    {
        // The scripted answer serves a single request. The next one gets the normal route again,
        // which is why the last call of this test can succeed.
        queueScriptedAnswer(m_forum.server(), "GET", kApiHost, kGiftsPath, QStringLiteral("json"),
                            "{\"success\":false,\"msg\":\"服务繁忙\"}");
        auto first = m_service->getThreadGifts();
        auto second = m_service->getThreadGifts();
        QCOMPARE(runTask(std::move(first)).message(), QStringLiteral("服务繁忙"));
        QCOMPARE(runTask(std::move(second)).message(), QStringLiteral("服务繁忙"));
        // One refused request served both callers, each with the forum's message.
        QCOMPARE(count(kApiHost, kGiftsPath), 1);

        // A failure is not kept: the next call sends a second request instead of repeating the old
        // message.
        QVERIFY(runTask(m_service->getThreadGifts()).isSuccess());
        QCOMPARE(count(kApiHost, kGiftsPath), 2);
    }

    void catalogueWithoutUsableGiftsIsEmpty_data()
    {
        QTest::addColumn<QByteArray>("body");
        // A gift needs an icon that is not blank, so both entries are left out and none remains.
        QTest::newRow("no icons") << QByteArray(
            "{\"success\":true,\"data\":[{\"giftId\":1},{\"giftId\":2,\"icon\":\"  \"}]}");
        QTest::newRow("data an object") << QByteArray("{\"success\":true,\"data\":{\"giftId\":1}}");
        // The text "true" is accepted as success here; the row fails only because no element is an
        // object.
        QTest::newRow("no object elements")
            << QByteArray("{\"success\":\"true\",\"data\":[1,\"x\",null]}");
    }
    void catalogueWithoutUsableGiftsIsEmpty()
    {
        QFETCH(QByteArray, body);
        queueScriptedAnswer(m_forum.server(), "GET", kApiHost, kGiftsPath, QStringLiteral("json"),
                            body);
        // An answer that was read but holds no usable gift has its own text, distinct from
        // giftsFailureText for a load that failed.
        QCOMPARE(runTask(m_service->getThreadGifts()).message(), Service::giftsEmptyText);
    }

    void balanceIsKeptUntilAGift()
    {
        QCOMPARE(runTask(m_service->getHcoin()), Result<qint64>::success(120));
        QCOMPARE(runTask(m_service->getHcoin()), Result<qint64>::success(120));
        QCOMPARE(count(kApiHost, kHcoinPath), 1);

        // Gift 2 lowers the fake balance by 5, from 120 to 115. Giving it also drops the kept
        // balance, so the next call makes the second request.
        QCOMPARE(runTask(m_service->giveGift(QStringLiteral("2"), kMe, kPid, kAuthor, kTid)),
                 Result<QString>::success(Service::giveGiftSuccessText));
        QCOMPARE(runTask(m_service->getHcoin()), Result<qint64>::success(115));
        QCOMPARE(count(kApiHost, kHcoinPath), 2);
    }

    void forcedLoadReplacesTheOneInFlight()
    {
        const auto gate = std::make_shared<FakeAnswerGate>();
        int calls = 0;
        // The first request is held with 100 and later ones get 200 at once, so the number in a
        // result tells which request it came from.
        m_forum.server().route("GET", kApiHost, kHcoinPath, [&calls, gate](const FakeHttpRequest&) {
            ++calls;
            return calls == 1 ? FakeHttpResponse::json(balanceBody(100)).holdUntil(gate)
                              : FakeHttpResponse::json(balanceBody(200));
        });
        std::optional<Result<qint64>> older;
        // Runs in the background, because runTask would wait here for an answer that is held until
        // the gate opens.
        detach(m_service->getHcoin(), nullptr, QStringLiteral("load the balance"),
               [&older](Result<qint64> result) { older = std::move(result); });
        // The first request must have reached the server before the forced one is made; otherwise
        // the forced one could be counted first and be held itself.
        QTRY_COMPARE(calls, 1);

        auto forced = m_service->getHcoin(true);
        // The plain call joins the newest load, the forced one, and not the older one still in
        // flight. That makes two requests for three callers.
        auto sharing = m_service->getHcoin();
        QCOMPARE(runTask(std::move(forced)), Result<qint64>::success(200));
        QCOMPARE(runTask(std::move(sharing)), Result<qint64>::success(200));
        QCOMPARE(calls, 2);
        // Proves that the forced result did not have to wait for the held answer.
        QVERIFY(!older);

        // The older answer reaches its caller but is not kept.
        gate->release();
        QTRY_VERIFY(older);
        QCOMPARE(*older, Result<qint64>::success(100));
        // 200 with the count still at 2 means that the kept balance survived the late arrival of
        // 100.
        QCOMPARE(runTask(m_service->getHcoin()), Result<qint64>::success(200));
        QCOMPARE(calls, 2);
    }

    void overtakenBalanceIsNotKept_data()
    {
        QTest::addColumn<QString>("overtaker");
        QTest::newRow("gift") << "gift";
        QTest::newRow("collection") << "collection";
    }
    // A balance requested before a gift or a collection may be out of date once that action
    // succeeds. Its caller still gets it, but it must not become the kept balance.
    void overtakenBalanceIsNotKept()
    {
        QFETCH(QString, overtaker);
        const auto gate = std::make_shared<FakeAnswerGate>();
        int calls = 0;
        m_forum.server().route("GET", kApiHost, kHcoinPath, [&calls, gate](const FakeHttpRequest&) {
            ++calls;
            // 100 stands for the balance before the action and 90 for the one after it.
            return calls == 1 ? FakeHttpResponse::json(balanceBody(100)).holdUntil(gate)
                              : FakeHttpResponse::json(balanceBody(90));
        });
        std::optional<Result<qint64>> older;
        detach(m_service->getHcoin(), nullptr, QStringLiteral("load the balance"),
               [&older](Result<qint64> result) { older = std::move(result); });
        QTRY_COMPARE(calls, 1);

        // Either action runs to its end while the first balance answer is still held.
        const bool changed =
            overtaker == QLatin1String("gift")
                ? runTask(m_service->giveGift(QStringLiteral("1"), kMe, kPid, kAuthor, kTid))
                      .isSuccess()
                : runTask(m_service->receiveHcoin({QStringLiteral("r-1001")}, kMe)).isSuccess();
        QVERIFY(changed);
        QVERIFY(!older);
        gate->release();
        QTRY_VERIFY(older);
        QCOMPARE(*older, Result<qint64>::success(100));

        // The late 100 was not kept, so this call sends the second request and gets 90. In
        // forcedLoadReplacesTheOneInFlight the newer load had already filled the kept balance, and
        // no further request was needed.
        QCOMPARE(runTask(m_service->getHcoin()), Result<qint64>::success(90));
        QCOMPARE(calls, 2);
    }

    void balanceAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<QString>("message");
        // The fraction is cut off, not rounded: 12.7 gives 12.
        QTest::newRow("fraction truncated")
            << QByteArray("{\"success\":true,\"data\":12.7}") << true << qint64(12) << QString();
        // The number 1 passes as success, and a balance of 0 is a valid result, not a missing one.
        QTest::newRow("success as 1")
            << QByteArray("{\"success\":1,\"data\":0}") << true << qint64(0) << QString();
        // Quoted numbers are refused for the balance, although the detail list accepts them for
        // giftNum.
        QTest::newRow("data as text") << QByteArray("{\"success\":true,\"data\":\"12\"}") << false
                                      << qint64(0) << Service::hcoinFailureText;
        QTest::newRow("data missing")
            << QByteArray("{\"success\":true}") << false << qint64(0) << Service::hcoinFailureText;
        // The forum's own message is shown in place of the general text, with the blanks around it
        // removed.
        QTest::newRow("forum message") << QByteArray("{\"success\":false,\"msg\":\" 请先登录 \"}")
                                       << false << qint64(0) << QStringLiteral("请先登录");
    }
    void balanceAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(qint64, balance);
        QFETCH(QString, message);
        queueScriptedAnswer(m_forum.server(), "GET", kApiHost, kHcoinPath, QStringLiteral("json"),
                            body);
        const Result<qint64> result = runTask(m_service->getHcoin());
        QCOMPARE(result.isSuccess(), success);
        // Only the column that fits the outcome is compared; the other one holds a filler.
        if (success) {
            QCOMPARE(result.data(), balance);
        } else {
            QCOMPARE(result.message(), message);
        }
    }

    void failedBalanceLoadKeepsTheEarlierOne()
    {
        QCOMPARE(runTask(m_service->getHcoin()), Result<qint64>::success(120));
        // Queued after the first load, so that the forced load is the one that meets the HTTP 500.
        queueScriptedAnswer(m_forum.server(), "GET", kApiHost, kHcoinPath, QStringLiteral("json"),
                            {}, 500);
        QCOMPARE(runTask(m_service->getHcoin(true)).message(), Service::hcoinFailureText);
        // The failure went to the caller of the forced load only; a plain call still reports 120.
        QCOMPARE(runTask(m_service->getHcoin()), Result<qint64>::success(120));
    }

    void giveGiftRequestShape()
    {
        // The gift id, the giver and the thread id carry stray blanks, which must be gone from the
        // body below.
        const auto result =
            runTask(m_service->giveGift(QStringLiteral(" 2 "), QStringLiteral(" ") + kMe, kPid,
                                        kAuthor, kTid + QLatin1Char(' ')));
        QCOMPARE(result, Result<QString>::success(Service::giveGiftSuccessText));
        const FakeHttpRequest request = m_forum.server().requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, kGivePath);
        QCOMPARE(request.header("content-type"), QByteArray("application/json;charset=UTF-8"));
        // Compared byte for byte, so key order counts too. The gift id goes out as a number and
        // the other ids as strings, and giftNum is 1 although the caller passes no amount.
        QCOMPARE(request.body, QByteArray("{\"giftId\":2,\"giftNum\":1,\"givePuid\":\"12345678\","
                                          "\"pid\":\"11\",\"receivePuid\":\"87654321\",\"tid\":"
                                          "\"600001\"}"));
        QCOMPARE(m_state->balance, qint64(115));
    }

    void giveGiftWithInvalidValuesSendsNothing_data()
    {
        QTest::addColumn<QString>("giftId");
        QTest::addColumn<QString>("receivePuid");
        // The id is sent as a JSON number, so letters and fractions are turned down before a
        // request is built.
        QTest::newRow("gift id of letters") << "rose" << kAuthor;
        QTest::newRow("fractional gift id") << "1.5" << kAuthor;
        QTest::newRow("blank receiver") << "1"
                                        << " ";
    }
    void giveGiftWithInvalidValuesSendsNothing()
    {
        QFETCH(QString, giftId);
        QFETCH(QString, receivePuid);
        QCOMPARE(runTask(m_service->giveGift(giftId, kMe, kPid, receivePuid, kTid)).message(),
                 Service::giveGiftInvalidText);
        // Shows that the values are checked before sending, not refused by the forum.
        QVERIFY(m_forum.server().requests().isEmpty());
    }

    void giveGiftForumRefusal()
    {
        // Too little for gift 3, so the fake forum refuses, and its sentence reaches the caller
        // instead of giveGiftFailureText.
        m_state->balance = 3;
        QCOMPARE(
            runTask(m_service->giveGift(QStringLiteral("3"), kMe, kPid, kAuthor, kTid)).message(),
            QStringLiteral("H币余额不足"));
    }

    void detailListRequestAndItems_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("page 0") << 0 << QByteArray("tid=600001&pid=11&page=1&pageSize=20");
        // Page numbers below 1 are sent as page 1, so 0 and -3 give the same query.
        QTest::newRow("page -3") << -3 << QByteArray("tid=600001&pid=11&page=1&pageSize=20");
        QTest::newRow("page 2") << 2 << QByteArray("tid=600001&pid=11&page=2&pageSize=20");
    }
    void detailListRequestAndItems()
    {
        QFETCH(int, page);
        QFETCH(QByteArray, query);
        // The fake routes look up records by thread id and post id joined with "|". The reference
        // lets the loop fill that list in place.
        auto& received = m_state->received[kTid + QLatin1Char('|') + kPid];
        // 21 records are one more than a page of 20, which gives a full first page and a second
        // page with one record. Record 0 lacks a gift id and record 1 has a blank name; the count
        // as text and the user id as a number test the conversions.
        for (int i = 0; i < 21; ++i) {
            received.append(nlohmann::ordered_json{
                {"giftIcon", " http://img.vizu.test/gifts/1.png "},
                {"giftId", i == 0 ? "" : "1"},
                {"giftNum", "2"},
                {"giveHeader", ""},
                {"giveName", i == 1 ? "  " : "路人甲"},
                {"givePuid", 7654321},
            });
        }

        // Both ids are passed with blanks, yet the expected query holds them trimmed.
        const auto result = runTask(m_service->getThreadGiftDetailList(page, QStringLiteral(" 11 "),
                                                                       QStringLiteral(" 600001")));

        QVERIFY2(result.isSuccess(), qPrintable(result.message()));
        QCOMPARE(m_forum.server().requests().first().rawQuery, query);
        const ThreadGiftDetailPage& detail = result.data();
        // The total still counts the record that is skipped for its missing gift id, so it can
        // exceed the number of items handed out.
        QCOMPARE(detail.total, qint64(21));
        QCOMPARE(detail.totalPage, qint64(2));
        // True for the rows 0 and -3, which load page 1 of 2, and false for page 2.
        QCOMPARE(detail.nextPage, page < 2);
        if (page < 2) {
            // The first element has no gift id and is skipped.
            QCOMPARE(detail.items.size(), 19);
            // With record 0 skipped, the first item is record 1, whose blank name is replaced by
            // the anonymous one.
            QCOMPARE(detail.items.first().giveName, ThreadGiftDetailItem::anonymousName);
            QCOMPARE(detail.items.first().giftIcon,
                     QStringLiteral("http://img.vizu.test/gifts/1.png"));
            QCOMPARE(detail.items.first().giftNum, qint64(2));
            QCOMPARE(detail.items.first().givePuid, QStringLiteral("7654321"));
            QCOMPARE(detail.items.at(1).giveName, QStringLiteral("路人甲"));
        } else {
            // Records 0 to 19 are on page 1, which leaves record 20 alone here.
            QCOMPARE(detail.items.size(), 1);
        }
    }

    void detailListWithBlankIdsSendsNothing()
    {
        // One blank id is enough to refuse the call; the second check covers an empty thread id.
        QCOMPARE(
            runTask(m_service->getThreadGiftDetailList(1, QStringLiteral(" "), kTid)).message(),
            Service::giftDetailInvalidText);
        QCOMPARE(runTask(m_service->getThreadGiftDetailList(1, kPid, QString())).message(),
                 Service::giftDetailInvalidText);
        QVERIFY(m_forum.server().requests().isEmpty());
    }

    void receivableRequestAndItems()
    {
        // Four elements, of which two survive: the one with a blank id and the bare 7 are skipped.
        queueScriptedAnswer(m_forum.server(), "GET", kLiteHost, kReceivablePath,
                            QStringLiteral("json"),
                            "{\"success\":true,\"data\":[{\"id\":\" 5 \",\"num\":\"3\",\"desc\":"
                            "\" 签到 \",\"expireTime\":0},{\"id\":\" \",\"num\":9},{\"id\":6,"
                            "\"expireTime\":\"1900000000\"},7]}");
        const auto result = runTask(m_service->getReceivableHcoinList());

        const FakeHttpRequest request = m_forum.server().requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.rawQuery, QByteArray("offline=json&h5Nosign=0"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json;charset=UTF-8"));
        QVERIFY(result.isSuccess());
        // The count "3" is read from text and a missing count becomes 0. An expireTime of 0 means
        // no expiry, while the quoted one is read as a number.
        QCOMPARE(result.data(), (QList<HcoinReceivableItem>{
                                    {QStringLiteral("5"), 3, QStringLiteral("签到"), std::nullopt},
                                    {QStringLiteral("6"), 0, QString(), qint64(1'900'000'000)}}));
    }

    void receivableOtherDataIsEmpty()
    {
        // An object in place of the list counts as an empty list and still succeeds. The gift
        // catalogue answers the same shape with giftsEmptyText.
        queueScriptedAnswer(m_forum.server(), "GET", kLiteHost, kReceivablePath,
                            QStringLiteral("json"), "{\"success\":true,\"data\":{}}");
        const auto result = runTask(m_service->getReceivableHcoinList());
        QVERIFY(result.isSuccess());
        QVERIFY(result.data().isEmpty());
    }

    void receiveRequestShape()
    {
        // Loads the balance first so that there is a kept value for the collection to drop.
        QCOMPARE(runTask(m_service->getHcoin()), Result<qint64>::success(120));
        // Only the first id remains after trimming; the empty and the blank one are left out of
        // the body.
        const auto result = runTask(
            m_service->receiveHcoin({QStringLiteral(" r-1001 "), QString(), QStringLiteral("  ")},
                                    QStringLiteral(" 12345678")));

        QCOMPARE(result, Result<QString>::success(Service::receiveSuccessText));
        // The balance request came earlier, so the first recorded request would be the wrong one
        // here.
        const auto request = m_forum.server().lastRequest(kLiteHost, kReceivePath);
        QVERIFY(request);
        QCOMPARE(request->method, QByteArray("POST"));
        QCOMPARE(request->rawQuery, QByteArray("puid=12345678&h5Nosign=1"));
        QCOMPARE(request->header("content-type"), QByteArray("application/json"));
        QCOMPARE(request->body, QByteArray("{\"ids\":[\"r-1001\"]}"));
        // Had the old balance been kept, this would still be 120; the new request sees the 10
        // coins collected.
        QCOMPARE(runTask(m_service->getHcoin()), Result<qint64>::success(130));
    }

    void receiveSuccessTexts_data()
    {
        QTest::addColumn<QByteArray>("msg");
        QTest::addColumn<QString>("text");
        // A bare SUCCESS is treated like a blank msg: both are replaced by the service's own
        // sentence.
        QTest::newRow("SUCCESS") << QByteArray("SUCCESS") << Service::receiveSuccessText;
        QTest::newRow("empty") << QByteArray("  ") << Service::receiveSuccessText;
        // Other text from the forum is passed on, trimmed.
        QTest::newRow("own text") << QByteArray(" 领取了10个H币 ")
                                  << QStringLiteral("领取了10个H币");
    }
    void receiveSuccessTexts()
    {
        QFETCH(QByteArray, msg);
        QFETCH(QString, text);
        // The msg is pasted into the JSON as it stands, so a row must not contain quotes or
        // backslashes.
        queueScriptedAnswer(m_forum.server(), "POST", kLiteHost, kReceivePath,
                            QStringLiteral("json"), "{\"success\":true,\"msg\":\"" + msg + "\"}");
        QCOMPARE(runTask(m_service->receiveHcoin({QStringLiteral("5")}, kMe)),
                 Result<QString>::success(text));
    }

    void receiveWithoutIdsOrPuidSendsNothing()
    {
        // A list holding only blank ids counts as empty. Either missing part, ids or user id,
        // gives the same text.
        QCOMPARE(runTask(m_service->receiveHcoin({QStringLiteral(" ")}, kMe)).message(),
                 Service::receiveInvalidText);
        QCOMPARE(
            runTask(m_service->receiveHcoin({QStringLiteral("5")}, QStringLiteral(" "))).message(),
            Service::receiveInvalidText);
        QVERIFY(m_forum.server().requests().isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("message");
        // A refusal whose msg is blank has nothing to show, so the operation's own failure text is
        // expected.
        const QByteArray refusedBlank = "{\"success\":false,\"msg\":\"  \",\"data\":null}";

        QTest::newRow("gifts: http 500")
            << "gifts"
            << "json" << QByteArray("{}") << 500 << Service::giftsFailureText;
        QTest::newRow("gifts: garbage")
            << "gifts"
            << "garbage" << QByteArray() << 200 << Service::giftsFailureText;
        // Without the deep value this body would give giftsEmptyText, so giftsFailureText proves
        // that the whole answer was rejected.
        QTest::newRow("gifts: deep value before data")
            << "gifts"
            << "json" << objectWithDeepMember("\"success\":true,\"data\":[]") << 200
            << Service::giftsFailureText;
        // The data after the deep value would be a valid balance of 12, but it must not be picked
        // out of a rejected answer.
        QTest::newRow("balance: deep value before data")
            << "balance"
            << "json" << objectWithDeepMember("\"success\":true,\"data\":12") << 200
            << Service::hcoinFailureText;
        QTest::newRow("balance: time-out")
            << "balance"
            << "stall" << QByteArray() << 200 << Service::hcoinFailureText;
        QTest::newRow("give: refused without msg")
            << "give"
            << "json" << refusedBlank << 200 << Service::giveGiftFailureText;
        QTest::newRow("give: not json")
            << "give"
            << "text" << QByteArray("nope") << 200 << Service::giveGiftFailureText;
        // The detail list needs an object in data; a list there is a failure, not an empty page.
        QTest::newRow("detail: data not an object")
            << "detail"
            << "json" << QByteArray("{\"success\":true,\"data\":[]}") << 200
            << Service::giftDetailFailureText;
        QTest::newRow("detail: cut short")
            << "detail"
            << "cut" << QByteArray() << 200 << Service::giftDetailFailureText;
        QTest::newRow("receivable: refused with msg")
            << "receivable"
            << "json" << QByteArray("{\"success\":false,\"msg\":\" 请先登录 \"}") << 200
            << QStringLiteral("请先登录");
        // An empty list alone would be a success here, so the failure comes from the deep value.
        QTest::newRow("receivable: deep value before data")
            << "receivable"
            << "json" << objectWithDeepMember("\"success\":true,\"data\":[]") << 200
            << Service::receivableFailureText;
        // The body claims success, but the HTTP status decides.
        QTest::newRow("receivable: http 404")
            << "receivable"
            << "json" << QByteArray("{\"success\":true}") << 404 << Service::receivableFailureText;
        QTest::newRow("receive: refused without msg")
            << "receive"
            << "json" << refusedBlank << 200 << Service::receiveFailureText;
        QTest::newRow("receive: connection closed")
            << "receive"
            << "close" << QByteArray() << 200 << Service::receiveFailureText;
    }
    void failures()
    {
        QFETCH(QString, operation);
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(int, httpStatus);
        QFETCH(QString, message);
        const auto [method, path] = target(operation);
        // The host follows from the path: those starting with /3/, the receivable list and
        // collecting, are on the lite host, and the /1/ paths are on the API host.
        const QString host = path.startsWith(QLatin1String("/3/")) ? kLiteHost : kApiHost;
        queueScriptedAnswer(m_forum.server(), method, host, path, kind, body, httpStatus);

        // Compares the flag and the text together, so a success with a matching text would not
        // pass.
        QCOMPARE(runOperation(operation), qMakePair(false, message));
    }
};

QTEST_GUILESS_MAIN(TestThreadGiftService)
#include "test_thread_gift_service.moc"
