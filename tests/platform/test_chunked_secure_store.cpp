/*
 * Tests how long values are split into parts by running a ChunkedSecureStore over an in-memory
 * store and looking at both ends: what a read gives back, and which keys lie beneath. Between the
 * two sits a CrashingStore that can fail writes on demand, so a test can cut a split write short
 * at a chosen point. Tests that damage parts or set up an earlier layout go straight to the inner
 * store. One test builds its own store over a deferred one instead.
 */
#include "platform/chunked_secure_store.h"
#include "platform/in_memory_secure_store.h"
#include "support/deferred_secure_store.h"
#include "support/task_runner.h"

#include <QTest>

namespace {

// An inner store whose writes stop working after a number of them, as when the program dies
// in the middle of a write.
class CrashingStore final : public SecureStore {
public:
    explicit CrashingStore(std::shared_ptr<InMemorySecureStore> inner)
        : m_inner(std::move(inner))
    {}

    // Writes still let through: -1 means no limit, 0 means each further write throws. A test sets
    // it once the first value is stored, and back to -1 to let writes work again.
    int writesLeft = -1;

    QCoro::Task<std::optional<QString>> read(QString key) override { return m_inner->read(key); }
    QCoro::Task<> write(QString key, QString value) override
    {
        // Only writes are counted; reads and removals go on working, so what a broken write left
        // behind can still be read. This is no coroutine, so the exception leaves the call itself
        // and no task is returned.
        if (writesLeft == 0) {
            throw SecureStoreException(QStringLiteral("gone"));
        }
        if (writesLeft > 0) {
            --writesLeft;
        }
        return m_inner->write(key, value);
    }
    QCoro::Task<> remove(QString key) override { return m_inner->remove(key); }

private:
    std::shared_ptr<InMemorySecureStore> m_inner;
};

// Cut into parts of 4, kOld (27 characters) takes 7 parts and kNew (31) takes 8, so both are split
// and the two differ in their number of parts.
const QString kOld = QStringLiteral("{\"cookies\":[\"old-old-old\"]}");
const QString kNew = QStringLiteral("{\"cookies\":[\"new-new-new-new\"]}");

} // namespace

class TestChunkedSecureStore final : public QObject {
    Q_OBJECT

private:
    // The tests keep this pointer to see and change the parts behind the back of m_store, which
    // reaches the same object through m_crashing.
    std::shared_ptr<InMemorySecureStore> m_inner;
    std::shared_ptr<CrashingStore> m_crashing;
    std::unique_ptr<ChunkedSecureStore> m_store;

    QStringList innerKeys() const
    {
        QStringList keys = m_inner->keys();
        keys.sort();
        return keys;
    }

private Q_SLOTS:
    void init()
    {
        m_inner = std::make_shared<InMemorySecureStore>();
        m_crashing = std::make_shared<CrashingStore>(m_inner);
        // Parts hold at most 4 UTF-16 units, so short literals are enough to force a split.
        m_store = std::make_unique<ChunkedSecureStore>(m_crashing, 4);
    }

    void shortValuesStayWhole()
    {
        runTask(m_store->write(QStringLiteral("k"), QStringLiteral("abc")));
        QCOMPARE(m_inner->value(QStringLiteral("k")), QStringLiteral("abc"));
        QCOMPARE(runTask(m_store->read(QStringLiteral("k"))), QStringLiteral("abc"));
        QCOMPARE(runTask(m_store->read(QStringLiteral("missing"))), std::nullopt);
    }

    void longValuesAreSplitAndJoined()
    {
        // A surrogate pair at a part boundary is never cut.
        const QString value = QStringLiteral("abc\U0001F600defgh");
        runTask(m_store->write(QStringLiteral("k"), value));
        // The value is 10 UTF-16 units, as the emoji takes two. A cut after 4 would divide that
        // pair, so the first part ends at 3: "abc", then the emoji with "de", then "fgh".
        QCOMPARE(innerKeys(),
                 (QStringList{QStringLiteral("k"), QStringLiteral("k.g1.part1"),
                              QStringLiteral("k.g1.part2"), QStringLiteral("k.g1.part3")}));
        QCOMPARE(m_inner->value(QStringLiteral("k.g1.part1")), QStringLiteral("abc"));
        QCOMPARE(runTask(m_store->read(QStringLiteral("k"))), value);

        // The next value takes the next generation; the old parts go.
        runTask(m_store->write(QStringLiteral("k"), QStringLiteral("12345")));
        QCOMPARE(innerKeys(), (QStringList{QStringLiteral("k"), QStringLiteral("k.g2.part1"),
                                           QStringLiteral("k.g2.part2")}));
        QCOMPARE(runTask(m_store->read(QStringLiteral("k"))), QStringLiteral("12345"));
        // A value that stays whole must also clear away the parts of the split one before it.
        runTask(m_store->write(QStringLiteral("k"), QStringLiteral("x")));
        QCOMPARE(innerKeys(), QStringList{QStringLiteral("k")});
    }

    void removeDeletesEveryPart()
    {
        runTask(m_store->write(QStringLiteral("k"), QStringLiteral("0123456789")));
        runTask(m_store->remove(QStringLiteral("k")));
        QVERIFY(innerKeys().isEmpty());
        QCOMPARE(runTask(m_store->read(QStringLiteral("k"))), std::nullopt);
    }

    // A write that dies after any number of inner writes leaves the old value or the new one.
    void crashDuringWriteKeepsAWholeValue_data()
    {
        QTest::addColumn<int>("writes");
        // A full write of kNew needs at least nine inner writes, eight parts and k itself, so the
        // rows stop it before the first write, between parts and around the last one.
        for (int writes = 0; writes <= 10; ++writes) {
            QTest::addRow("after %d writes", writes) << writes;
        }
    }

    void crashDuringWriteKeepsAWholeValue()
    {
        QFETCH(int, writes);
        runTask(m_store->write(QStringLiteral("k"), kOld));
        m_crashing->writesLeft = writes;
        try {
            runTask(m_store->write(QStringLiteral("k"), kNew));
        } catch (const SecureStoreException&) {
        }
        const std::optional<QString> read = runTask(m_store->read(QStringLiteral("k")));
        QVERIFY2(read == kOld || read == kNew, qPrintable(read.value_or(QStringLiteral("none"))));
        // The write after it finds the store in order.
        m_crashing->writesLeft = -1;
        runTask(m_store->write(QStringLiteral("k"), kNew));
        QCOMPARE(runTask(m_store->read(QStringLiteral("k"))), kNew);
    }

    void tornValuesReadAsNothing_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("content");
        QTest::newRow("missing part") << "k.g1.part2" << QString();
        // "zzzz" is as long as the part it replaces, "okie", so a check of lengths alone would not
        // notice.
        QTest::newRow("foreign part") << "k.g1.part2"
                                      << "zzzz";
    }

    void tornValuesReadAsNothing()
    {
        QFETCH(QString, part);
        QFETCH(QString, content);
        runTask(m_store->write(QStringLiteral("k"), kOld));
        if (content.isNull()) {
            runTask(m_inner->remove(part));
        } else {
            m_inner->setValue(part, content);
        }
        // Must be set before the read, which gives the warning; QTest fails the test if it never
        // comes.
        QTest::ignoreMessage(QtWarningMsg,
                             "Failed to read the stored value: its parts do not match");
        QCOMPARE(runTask(m_store->read(QStringLiteral("k"))), std::nullopt);
    }

    void partsWrittenInPlaceAreNeverRead()
    {
        // The earlier form overwrote its parts in place; it reads as nothing and is cleaned up.
        m_inner->setValue(QStringLiteral("k"), QStringLiteral("\u0001pelorand-parts:2"));
        m_inner->setValue(QStringLiteral("k.part1"), QStringLiteral("u=1;"));
        m_inner->setValue(QStringLiteral("k.part2"), QStringLiteral(" b=2"));
        QTest::ignoreMessage(QtWarningMsg,
                             "Failed to read the stored value: its parts do not match");
        QCOMPARE(runTask(m_store->read(QStringLiteral("k"))), std::nullopt);
        // Writing again must also remove k.part1 and k.part2, whose keys carry no generation.
        runTask(m_store->write(QStringLiteral("k"), QStringLiteral("x")));
        QCOMPARE(innerKeys(), QStringList{QStringLiteral("k")});
    }

    // The keychain answers on a later turn: the part keys and texts made for each call must still
    // be there when it does.
    void partsGoToAStoreThatAnswersLater()
    {
        auto deferred = std::make_shared<DeferredSecureStore>();
        ChunkedSecureStore store(deferred, 4);
        runTask(store.write(QStringLiteral("k"), kOld));
        runTask(store.write(QStringLiteral("k"), kNew));
        QStringList keys = deferred->stored.keys();
        // k itself and the 8 parts of kNew; the 7 parts of kOld must be gone.
        QCOMPARE(keys.size(), 1 + 8);
        QVERIFY(keys.filter(QStringLiteral(".g1.")).isEmpty());
        QCOMPARE(runTask(store.read(QStringLiteral("k"))), kNew);
        runTask(store.remove(QStringLiteral("k")));
        QVERIFY(deferred->stored.keys().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestChunkedSecureStore)
#include "test_chunked_secure_store.moc"
