/*
 * Checks how the cache of resolved reply pages is read from and written to one JSON preference.
 * The load rows plant text under the key and compare a compact one-line rendering of the entries,
 * so each row shows which entries survive and how their fields are converted. The remaining tests
 * pin the exact saved text, the round trip, clearing, and the errors raised when the preferences
 * refuse a write.
 */
#include "support/task_runner.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/reply_page_locator_cache_store.h"

#include <QTest>

namespace {

using Entry = ReplyPageLocatorCacheEntry;

// Serves both directions: load rows expect it to be read as 7|70:2:exact:-@5, and the save test
// expects exactly this text, field order included.
const QString validEntry = QStringLiteral(
    "{\"tid\":\"7\",\"targetPid\":\"70\",\"resolvedPage\":2,\"resolutionType\":\"exact\","
    "\"message\":null,\"updatedAtEpochMs\":5}");

// The version is pasted in as raw JSON, so a caller can pass a number, a quoted text or a flag.
QString storedWith(const QString& entries, const QString& version = QStringLiteral("1"))
{
    return QStringLiteral("{\"version\":") + version + QStringLiteral(",\"entries\":") + entries +
           QLatin1Char('}');
}

// Renders an entry as tid|pid:page:type:message@time, with a dash for a missing message. An empty
// list gives an empty string, which is what the rows for rejected input expect.
QString describe(const QList<Entry>& entries)
{
    QStringList parts;
    for (const Entry& e : entries) {
        parts.append(e.tid + QLatin1Char('|') + e.targetPid + QLatin1Char(':') +
                     QString::number(e.resolvedPage) + QLatin1Char(':') + e.resolutionType +
                     QLatin1Char(':') + e.message.value_or(QStringLiteral("-")) + QLatin1Char('@') +
                     QString::number(e.updatedAtEpochMs));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestReplyPageLocatorCacheStore final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void load_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        const QString valid = QStringLiteral("7|70:2:exact:-@5");
        QTest::newRow("valid") << storedWith(QLatin1Char('[') + validEntry + QLatin1Char(']'))
                               << valid;
        QTest::newRow("empty text") << QString() << QString();
        QTest::newRow("not json") << QStringLiteral("{\"version\":1,\"entries\":[") << QString();
        QTest::newRow("not an object") << QStringLiteral("[1,2]") << QString();
        // A different version discards the whole cache, even though the entry inside is valid.
        QTest::newRow("version 2")
            << storedWith(QLatin1Char('[') + validEntry + QLatin1Char(']'), QStringLiteral("2"))
            << QString();
        // A missing version is not taken as 1.
        QTest::newRow("version missing")
            << (QStringLiteral("{\"entries\":[") + validEntry + QStringLiteral("]}")) << QString();
        // The text "1" is converted to a number and accepted.
        QTest::newRow("version as text")
            << storedWith(QLatin1Char('[') + validEntry + QLatin1Char(']'), QStringLiteral("\"1\""))
            << valid;
        // The fraction is cut off, so 1.7 counts as version 1.
        QTest::newRow("version as fraction")
            << storedWith(QLatin1Char('[') + validEntry + QLatin1Char(']'), QStringLiteral("1.7"))
            << valid;
        // A flag is not converted to a number, so true does not pass as 1.
        QTest::newRow("version as flag")
            << storedWith(QLatin1Char('[') + validEntry + QLatin1Char(']'), QStringLiteral("true"))
            << QString();
        QTest::newRow("entries not a list") << storedWith(QStringLiteral("{}")) << QString();
        // Here the numeric pid becomes text, the page "3" becomes a number, and 5.9 is cut to 5.
        // The tid and the type are trimmed, but the message keeps its spaces.
        QTest::newRow("lenient fields")
            << storedWith(
                   QStringLiteral("[{\"tid\":\" 7 \",\"targetPid\":70,\"resolvedPage\":\"3\","
                                  "\"resolutionType\":\" bracket \",\"message\":\" 目标 \","
                                  "\"updatedAtEpochMs\":5.9}]"))
            << QStringLiteral("7|70:3:bracket: 目标 @5");
        // Each bad item has one defect: not an object, page 0, no time, time -1, empty tid, page
        // "x", blank type. The valid entry comes last, so it loads only if the bad ones are
        // skipped one by one and do not end the reading.
        QTest::newRow("bad entries skipped")
            << storedWith(
                   QStringLiteral("[1,{\"tid\":\"7\",\"targetPid\":\"71\",\"resolvedPage\":0,"
                                  "\"resolutionType\":\"exact\",\"updatedAtEpochMs\":5},"
                                  "{\"tid\":\"7\",\"targetPid\":\"72\",\"resolvedPage\":1,"
                                  "\"resolutionType\":\"exact\"},"
                                  "{\"tid\":\"7\",\"targetPid\":\"73\",\"resolvedPage\":1,"
                                  "\"resolutionType\":\"exact\",\"updatedAtEpochMs\":-1},"
                                  "{\"tid\":\"\",\"targetPid\":\"74\",\"resolvedPage\":1,"
                                  "\"resolutionType\":\"exact\",\"updatedAtEpochMs\":1},"
                                  "{\"tid\":\"7\",\"targetPid\":\"75\",\"resolvedPage\":\"x\","
                                  "\"resolutionType\":\"exact\",\"updatedAtEpochMs\":1},"
                                  "{\"tid\":\"7\",\"targetPid\":\"76\",\"resolvedPage\":1,"
                                  "\"resolutionType\":\"  \",\"updatedAtEpochMs\":1},") +
                   validEntry + QLatin1Char(']'))
            << valid;
    }

    void load()
    {
        QFETCH(QString, stored);
        InMemoryPreferencesStore preferences;
        ReplyPageLocatorCacheStore store(preferences);
        // The key does not exist yet. The same store is asked again after the text is planted, so
        // load() has to read the preferences anew and may not hold on to this first empty answer.
        QCOMPARE(describe(store.load()), QString());
        preferences.setString(ReplyPageLocatorCacheStore::preferenceKey, stored);
        QTEST(describe(store.load()), "expected");
    }

    void valueOfAnotherKindLoadsEmpty()
    {
        InMemoryPreferencesStore preferences;
        // The key holds an integer, which getString does not return as text, so there is nothing
        // to decode.
        preferences.setInt(ReplyPageLocatorCacheStore::preferenceKey, 3);
        QVERIFY(ReplyPageLocatorCacheStore(preferences).load().isEmpty());
    }

    void saveWritesThePersistentForm()
    {
        InMemoryPreferencesStore preferences;
        ReplyPageLocatorCacheStore store(preferences);
        // The first entry has no message and the second has one, which covers both saved forms:
        // JSON null and text.
        const QList<Entry> entries{
            {QStringLiteral("7"), QStringLiteral("70"), 2, QStringLiteral("exact"), {}, 5},
            {QStringLiteral("8"), QStringLiteral("80"), 3, QStringLiteral("bracket"),
             QStringLiteral("目标楼层无法显示"), 6}};
        QVERIFY(tryRunTask(store.save(entries)));
        // Compared as text, not as parsed JSON, so a change in field order or spacing fails here
        // too.
        QCOMPARE(preferences.getString(ReplyPageLocatorCacheStore::preferenceKey),
                 std::optional<QString>(
                     QStringLiteral("{\"version\":1,\"entries\":[") + validEntry +
                     QStringLiteral(",{\"tid\":\"8\",\"targetPid\":\"80\",\"resolvedPage\":3,"
                                    "\"resolutionType\":\"bracket\",\"message\":"
                                    "\"目标楼层无法显示\",\"updatedAtEpochMs\":6}]}")));
        QCOMPARE(store.load(), entries);

        // Clearing removes the key itself; it does not save an empty list.
        store.clear();
        QVERIFY(!preferences.containsKey(ReplyPageLocatorCacheStore::preferenceKey));
    }

    void refusedWritesThrow()
    {
        InMemoryPreferencesStore preferences;
        ReplyPageLocatorCacheStore store(preferences);
        preferences.setFailWrites(true);
        // Even an empty list is written, so the refusal shows up here. save() raises it through
        // its task, clear() directly to the caller.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(store.save({})));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, store.clear());
    }
};

QTEST_GUILESS_MAIN(TestReplyPageLocatorCacheStore)
#include "test_reply_page_locator_cache_store.moc"
