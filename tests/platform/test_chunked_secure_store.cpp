#include "platform/chunked_secure_store.h"
#include "platform/in_memory_secure_store.h"
#include "support/task_runner.h"

#include <QTest>

class TestChunkedSecureStore final : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<InMemorySecureStore> m_inner;
    std::unique_ptr<ChunkedSecureStore> m_store;

    QStringList innerKeys() const
    {
        QStringList keys;
        for (const QString& key : {QStringLiteral("k"), QStringLiteral("k.part1"),
                                   QStringLiteral("k.part2"), QStringLiteral("k.part3")}) {
            if (m_inner->value(key)) {
                keys.append(key);
            }
        }
        return keys;
    }

private Q_SLOTS:
    void init()
    {
        m_inner = std::make_shared<InMemorySecureStore>();
        m_store = std::make_unique<ChunkedSecureStore>(m_inner, 4);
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
        QCOMPARE(innerKeys(), (QStringList{QStringLiteral("k"), QStringLiteral("k.part1"),
                                           QStringLiteral("k.part2"), QStringLiteral("k.part3")}));
        QCOMPARE(m_inner->value(QStringLiteral("k.part1")), QStringLiteral("abc"));
        QCOMPARE(runTask(m_store->read(QStringLiteral("k"))), value);

        // A shorter value drops the parts it no longer needs.
        runTask(m_store->write(QStringLiteral("k"), QStringLiteral("12345")));
        QCOMPARE(innerKeys(), (QStringList{QStringLiteral("k"), QStringLiteral("k.part1"),
                                           QStringLiteral("k.part2")}));
        QCOMPARE(runTask(m_store->read(QStringLiteral("k"))), QStringLiteral("12345"));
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

    void missingPartIsAnError()
    {
        runTask(m_store->write(QStringLiteral("k"), QStringLiteral("0123456789")));
        runTask(m_inner->remove(QStringLiteral("k.part2")));
        QVERIFY_THROWS_EXCEPTION(SecureStoreException, runTask(m_store->read(QStringLiteral("k"))));
    }
};

QTEST_GUILESS_MAIN(TestChunkedSecureStore)
#include "test_chunked_secure_store.moc"
