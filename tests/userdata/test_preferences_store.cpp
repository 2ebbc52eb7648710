/*
 * Checks two preference stores behind similar calls: one backed by an INI file, one held in
 * memory. For the file store the tests write, let the store go out of scope and open the same path
 * again, which proves that values reached the disk and not just its memory. Within one store,
 * reads answer from memory at once, while flush() waits for the file and tells whether it was
 * written. The in-memory store serves to check that typed reads do not convert between kinds.
 */
#include "userdata/in_memory_preferences_store.h"
#include "userdata/settings_preferences_store.h"

#include <QTemporaryDir>
#include <QTest>

class TestPreferencesStore final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void iniValuesSurviveReopening()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.ini"));
        {
            // The inner scope destroys this store before the same path is opened again, so the
            // reads below cannot be answered from its memory.
            SettingsPreferencesStore store(path);
            QVERIFY(store.setString(QStringLiteral("settings.theme_preference"),
                                    QStringLiteral("暗色")));
            QVERIFY(store.setBool(QStringLiteral("app.flag"), true));
            // QSettings treats a slash as a group separator, so this key checks that a name with a
            // slash comes back unchanged, also from keys().
            QVERIFY(store.setInt(QStringLiteral("a/b.count"), 42));
            QVERIFY(store.setDouble(QStringLiteral("settings.scale"), 1.35));
            QVERIFY(store.setStringList(QStringLiteral("list"),
                                        {QStringLiteral("1"), QStringLiteral("2")}));
        }
        SettingsPreferencesStore store(path);
        QCOMPARE(store.getString(QStringLiteral("settings.theme_preference")),
                 std::optional<QString>(QStringLiteral("暗色")));
        QCOMPARE(store.getBool(QStringLiteral("app.flag")), std::optional<bool>(true));
        QCOMPARE(store.getInt(QStringLiteral("a/b.count")), std::optional<qint64>(42));
        QCOMPARE(store.getDouble(QStringLiteral("settings.scale")), std::optional<double>(1.35));
        QCOMPARE(store.getStringList(QStringLiteral("list")),
                 std::optional<QStringList>({QStringLiteral("1"), QStringLiteral("2")}));
        QVERIFY(store.keys().contains(QStringLiteral("a/b.count")));
        QVERIFY(store.remove(QStringLiteral("app.flag")));
        QVERIFY(!store.containsKey(QStringLiteral("app.flag")));
    }

    void batchIsReadAtOnceAndReachesTheFileInOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.ini"));
        {
            SettingsPreferencesStore store(path);
            QVERIFY(store.setInt(QStringLiteral("a"), 1));
            // Changes apply in list order: b becomes 2, a is removed by nullopt, c/d is set, and b
            // ends as 3. The repeated b shows that the later entry wins.
            QVERIFY(store.write({{QStringLiteral("b"), QVariant(2)},
                                 {QStringLiteral("a"), std::nullopt},
                                 {QStringLiteral("c/d"), QVariant(QStringLiteral("x"))},
                                 {QStringLiteral("b"), QVariant(3)}}));
            // Reads never wait for the file.
            QVERIFY(!store.containsKey(QStringLiteral("a")));
            QCOMPARE(store.getInt(QStringLiteral("b")), std::optional<qint64>(3));
            QVERIFY(store.flush());
            // Two changes were made, setInt and the batch. They may reach the file separately or
            // merged into one, so one or two writes are both right, but not one for each batch
            // entry.
            QVERIFY(store.fileWrites() >= 1 && store.fileWrites() <= 2);
        }
        SettingsPreferencesStore reopened(path);
        QStringList keys = reopened.keys();
        // Sorted because the order of keys() is not part of what is tested.
        keys.sort();
        QCOMPARE(keys, (QStringList{QStringLiteral("b"), QStringLiteral("c/d")}));
        QCOMPARE(reopened.getInt(QStringLiteral("b")), std::optional<qint64>(3));
    }

    void fileThatCannotBeWrittenAnswersFalse()
    {
        QTemporaryDir dir;
        // A folder that cannot be made: its parent is a file.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        // Opening for writing creates the file. A path below a plain file cannot become a folder,
        // so the store has no place for its INI file.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SettingsPreferencesStore store(dir.filePath(QStringLiteral("blocker/prefs.ini")));
        QVERIFY(!store.setBool(QStringLiteral("app.flag"), true));
        // Kept for this run all the same.
        QCOMPARE(store.getBool(QStringLiteral("app.flag")), std::optional<bool>(true));
        // The failure is reported again here, as the value still has not reached the file.
        QVERIFY(!store.flush());
    }

    void typedReadsRejectOtherKinds()
    {
        InMemoryPreferencesStore store;
        store.setString(QStringLiteral("k"), QStringLiteral("abc"));
        // Text is not parsed as a number or a flag; another kind reads the same as a missing key.
        QCOMPARE(store.getInt(QStringLiteral("k")), std::nullopt);
        QCOMPARE(store.getBool(QStringLiteral("k")), std::nullopt);
        QCOMPARE(store.getString(QStringLiteral("missing")), std::nullopt);
        store.setInt(QStringLiteral("n"), 3);
        QCOMPARE(store.getString(QStringLiteral("n")), std::nullopt);
        store.setFailWrites(true);
        QVERIFY(!store.setInt(QStringLiteral("n"), 4));
        // A refused write leaves the old 3 in place. The file store above differs: there the new
        // value stays readable after a failed write.
        QCOMPARE(store.getInt(QStringLiteral("n")), std::optional<qint64>(3));
    }
};

QTEST_GUILESS_MAIN(TestPreferencesStore)
#include "test_preferences_store.moc"
