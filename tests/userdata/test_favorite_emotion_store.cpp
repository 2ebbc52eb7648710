/*
 * Checks how FavoriteEmotionStore decodes its JSON file, adds and deletes entries, and treats
 * files it cannot read or write. Before a test runs, init() builds a store over a new temporary
 * directory with a frozen clock, so generated ids and side file names can be written out in the
 * expectations. Store calls return tasks that runTask drives to their result. Several tests then
 * compare the raw bytes on disk, since a returned snapshot alone would not show an unwanted
 * rewrite.
 */
#include "support/task_runner.h"
#include "userdata/favorite_emotion_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so tests that care
// about existence ask QFile::exists instead.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, because the store has not made them when a test plants a file
// before any write. The file closes when the helper returns, so the bytes are on disk for the
// store's next read.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList idsOf(const FavoriteEmotionSnapshot& snapshot)
{
    QStringList ids;
    for (const FavoriteEmotionEntry& entry : snapshot.items) {
        ids.append(entry.id);
    }
    return ids;
}

} // namespace

class TestFavoriteEmotionStore final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after the directory, so the store is destroyed before the folder it works in is
    // removed.
    std::unique_ptr<FavoriteEmotionStore> m_store;

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so no favorites carry over
    // from one to the next.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString root = m_dir->path();
        // The path is captured by value, so the callback does not reach back into the fixture. The
        // fixed time shows up in the results: 1700000000123 ms becomes the id part
        // 1700000000123000 and the suffix of a corrupt copy.
        m_store = std::make_unique<FavoriteEmotionStore>(
            [root] { return root; },
            [] { return QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, QTimeZone::utc()); });
    }

    void readsTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("urls");
        // The number and the ftp item are dropped, but they still count for positions: the http
        // item sits at index 2 and was added at 987, hence legacy_987_2. Its host is lowercased
        // and the default port 80 removed. The last item has its id trimmed, and its scheme-less
        // address gets https.
        QTest::newRow("legacy ids and skipped items")
            << QByteArray(
                   R"({"items":[3,{"url":"ftp:\/\/x/a"},{"url":"http:\/\/A.example:80/x.png","addedAtEpochMs":987},{"id":" k ","url":"\/\/b.example/y.png","addedAtEpochMs":1.9}]})")
            << true << QStringList{u"legacy_987_2"_s, u"k"_s}
            << QStringList{u"http://a.example/x.png"_s, u"https://b.example/y.png"_s};
        // A missing time counts as 0, so the item at index 0 becomes legacy_0_0.
        QTest::newRow("no added time")
            << QByteArray(R"({"items":[{"url":"https:\/\/c.example/"}]})") << true
            << QStringList{u"legacy_0_0"_s} << QStringList{u"https://c.example/"_s};
        // From here on the rows expect no snapshot at all, which is a different answer from a
        // snapshot without items.
        QTest::newRow("root list") << QByteArray("[]") << false << QStringList() << QStringList();
        QTest::newRow("items object")
            << QByteArray(R"({"items":{}})") << false << QStringList() << QStringList();
        QTest::newRow("truncated")
            << QByteArray(R"({"items":[{"url":)") << false << QStringList() << QStringList();
        // The brackets are balanced, and a non-object item would merely be skipped, as in the
        // first row. It is the depth of 100000 that must make the decoder give up instead of
        // exhausting the stack.
        QTest::newRow("deep nesting") << (QByteArray(R"({"items":)") + QByteArray(100000, '[') +
                                          QByteArray(100000, ']') + QByteArray("}"))
                                      << false << QStringList() << QStringList();
    }

    void readsTheFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, urls);
        const std::optional<FavoriteEmotionSnapshot> snapshot =
            FavoriteEmotionStore::decodeSnapshot(bytes);
        QCOMPARE(snapshot.has_value(), readable);
        if (snapshot) {
            QCOMPARE(idsOf(*snapshot), ids);
            QStringList read;
            for (const FavoriteEmotionEntry& entry : snapshot->items) {
                read.append(entry.url);
            }
            QCOMPARE(read, urls);
        }
    }

    // New favorites go to the front, so after three appends the list reads 003, 002, 001.
    void deletionsRunInCallOrder()
    {
        runTask(m_store->append(QStringLiteral("https://e.example/1.png")));
        runTask(m_store->append(QStringLiteral("https://e.example/2.png")));
        runTask(m_store->append(QStringLiteral("https://e.example/3.png")));
        // fav_…_003, fav_…_002, fav_…_001
        const QString prefix = QStringLiteral("fav_1700000000123000_");

        // Two deletions asked at once: the second sees what the first left.
        QCoro::Task<FavoriteEmotionSnapshot> first =
            m_store->deleteByIds({prefix + QStringLiteral("003"), QStringLiteral("  ")});
        // Asked for before the first result is awaited. The spaces around the id check that ids
        // are trimmed before matching.
        QCoro::Task<FavoriteEmotionSnapshot> second =
            m_store->deleteByIds({QStringLiteral(" ") + prefix + QStringLiteral("001 ")});
        // The first deletion leaves 002 and 001, the second only 002. Had the second started from
        // the original list, its write would have brought 003 back.
        QCOMPARE(idsOf(runTask(std::move(first))),
                 (QStringList{prefix + u"002"_s, prefix + u"001"_s}));
        QCOMPARE(idsOf(runTask(std::move(second))), QStringList{prefix + u"002"_s});
        QCOMPARE(idsOf(runTask(m_store->load())), QStringList{prefix + u"002"_s});
    }

    void deletingNothingWritesNothing()
    {
        // No file: nothing is created.
        QVERIFY(runTask(m_store->deleteByIds({QStringLiteral("x")})).items.isEmpty());
        QVERIFY(!QFile::exists(m_store->filePath()));

        // The item has no id of its own, so the store derives legacy_5_0 from its time 5 and index
        // 0.
        writeAll(m_store->filePath(),
                 R"({"items":[{"url":"https:\/\/e.example/1.png","addedAtEpochMs":5}]})");
        const QByteArray before = readAll(m_store->filePath());
        // Neither an unknown id nor a null one matches. The byte comparison below would also catch
        // a rewrite that kept the same items but added ids or changed the escaping.
        QCOMPARE(idsOf(runTask(m_store->deleteByIds({QStringLiteral("nope"), QString()}))),
                 QStringList{u"legacy_5_0"_s});
        QCOMPARE(readAll(m_store->filePath()), before);
        // The legacy id deletes it.
        QVERIFY(runTask(m_store->deleteByIds({QStringLiteral("legacy_5_0")})).items.isEmpty());
        // Removing the last item leaves a file that decodes to an empty snapshot, not one that is
        // unreadable.
        QCOMPARE(FavoriteEmotionStore::decodeSnapshot(readAll(m_store->filePath())),
                 FavoriteEmotionSnapshot{});
    }

    void anUnreadableFileIsKeptAside()
    {
        // The list and the outer object are left unclosed, so the whole text is refused although
        // its one item is complete.
        const QByteArray broken = R"({"items":[{"url":"https:\/\/e.example/kept.png"})";
        writeAll(m_store->filePath(), broken);
        QVERIFY(runTask(m_store->load()).items.isEmpty());

        const FavoriteEmotionSnapshot after =
            runTask(m_store->append(QStringLiteral("https://e.example/new.png")));
        QCOMPARE(after.items.size(), 1);
        // The copy is named after the store's clock in milliseconds, which is why the exact name
        // is known here.
        const QString aside = m_store->filePath() + QStringLiteral(".corrupt-1700000000123");
        QCOMPARE(readAll(aside), broken);
        QCOMPARE(runTask(m_store->load()), after);

        // A readable file is written over without a copy.
        runTask(m_store->append(QStringLiteral("https://e.example/more.png")));
        // The count is still 1 after a second append, so only the write over the broken file made
        // a copy.
        QCOMPARE(QDir(QFileInfo(aside).absolutePath())
                     .entryList({QStringLiteral("*.corrupt-*")}, QDir::Files)
                     .size(),
                 1);
    }

    void aFailedWriteLosesNothing()
    {
#ifdef Q_OS_LINUX
        runTask(m_store->append(QStringLiteral("https://e.example/1.png")));
        const QByteArray before = readAll(m_store->filePath());

        // Files may grow to a few bytes only: the new list cannot be written.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Going over the size limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write call returns an error that the store can report.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again afterwards.
        small.rlim_cur = 16;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        bool failed = false;
        // The exception is caught here so that the limit and the handler are put back before any
        // check can leave the function. Both hold for the whole process and would otherwise affect
        // later tests.
        try {
            runTask(m_store->append(QStringLiteral("https://e.example/2.png")));
        } catch (const std::runtime_error&) {
            failed = true;
        }
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        QVERIFY(failed);
        QCOMPARE(readAll(m_store->filePath()), before);

        // The next change goes on from the file as it was.
        QCOMPARE(runTask(m_store->append(QStringLiteral("https://e.example/3.png"))).items.size(),
                 2);
#else
        QSKIP("Needs a per-process file size limit.");
#endif
    }
};

QTEST_GUILESS_MAIN(TestFavoriteEmotionStore)
#include "test_favorite_emotion_store.moc"
