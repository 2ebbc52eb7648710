/*
 * Checks the store that keeps at most one pinned thread as a JSON list under a single preference
 * key. One group of rows plants stored text and looks at what initialization makes of it; the
 * other tests change the pin through add and remove, then compare the saved text and the number of
 * changed signals. An in-memory preferences store stands underneath and can be told to refuse
 * writes.
 */
#include "userdata/in_memory_preferences_store.h"
#include "userdata/pinned_thread_shortcut_store.h"

#include "support/task_runner.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString key = PinnedThreadShortcutStore::preferenceKey;

// The marker tells a key that was never written from one holding empty text or an empty list.
QString stored(const PreferencesStore& preferences)
{
    return preferences.getString(key).value_or(QStringLiteral("<absent>"));
}

} // namespace

class TestPinnedThreadShortcutStore final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsFirstUsableEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tid");
        QTest::addColumn<QString>("title");
        // A null text means the key is left unset; an empty tid column means no shortcut is
        // expected.
        QTest::newRow("absent") << QString() << QString() << QString();
        QTest::newRow("not json") << u"{oops"_s << QString() << QString();
        QTest::newRow("not a list") << u"{\"tid\":\"1\"}"_s << QString() << QString();
        // The blank tid and the bare 7 are passed over. The third item wins, with its numeric tid
        // 12 read as text and its title trimmed.
        QTest::newRow("empty tid skipped")
            << u"[{\"tid\":\" \",\"title\":\"a\"},7,{\"tid\":12,\"title\":\" 标题 \"}]"_s << u"12"_s
            << u"标题"_s;
        // Without a usable title, one is made from the tid, here 88.
        QTest::newRow("blank title")
            << u"[{\"tid\":\"88\",\"title\":null}]"_s << u"88"_s << u"帖子 88"_s;
    }

    void loadsFirstUsableEntry()
    {
        QFETCH(QString, text);
        QFETCH(QString, tid);
        QFETCH(QString, title);
        InMemoryPreferencesStore preferences;
        if (!text.isNull()) {
            // Written before the store initializes, since that is when the saved list is read.
            preferences.setString(key, text);
        }
        PinnedThreadShortcutStore store(preferences);
        runTask(store.ensureInitialized());
        const auto shortcut = store.currentShortcut();
        QCOMPARE(shortcut.has_value(), !tid.isEmpty());
        if (shortcut) {
            QCOMPARE(shortcut->tid, tid);
            QCOMPARE(shortcut->title, title);
            // Lookups trim the tid they are given, so padded input still matches.
            QVERIFY(store.isPinned(u" "_s + tid + u" "_s));
        }
    }

    void addReplacesAndRemoveUnpins()
    {
        InMemoryPreferencesStore preferences;
        PinnedThreadShortcutStore store(preferences);
        QSignalSpy changed(&store, &ChangeNotifier::changed);

        // A tid of spaces only is refused before anything is saved or signalled.
        runTask(store.add({u"  "_s, u"无效"_s}));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(stored(preferences), u"<absent>"_s);

        runTask(store.add({u"123"_s, u" "_s}));
        // Replacing 123 counts as one change, so the two adds give two signals, not three. Tid and
        // title are saved trimmed.
        runTask(store.add({u" 456 "_s, u" 第二个 "_s}));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(stored(preferences), u"[{\"tid\":\"456\",\"title\":\"第二个\"}]"_s);
        QVERIFY(!store.isPinned(u"123"_s));

        // 123 was already replaced, so removing it changes nothing and stays silent.
        runTask(store.remove(u"123"_s));
        QCOMPARE(changed.size(), 2);
        runTask(store.remove(u" 456 "_s));
        QCOMPARE(changed.size(), 3);
        // Unpinning saves an empty list; the key itself stays.
        QCOMPARE(stored(preferences), u"[]"_s);
        QVERIFY(!store.currentShortcut());
    }

    void failedWriteStillTellsListeners()
    {
        InMemoryPreferencesStore preferences;
        PinnedThreadShortcutStore store(preferences);
        preferences.setFailWrites(true);
        QSignalSpy changed(&store, &ChangeNotifier::changed);
        // The caller gets the error, yet the new pin is already held in memory and listeners have
        // been told once.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(store.add({u"9"_s, u"t"_s})));
        QCOMPARE(changed.size(), 1);
        QVERIFY(store.isPinned(u"9"_s));
    }
};

QTEST_GUILESS_MAIN(TestPinnedThreadShortcutStore)
#include "test_pinned_thread_shortcut_store.moc"
