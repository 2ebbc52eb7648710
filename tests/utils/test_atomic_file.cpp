/*
 * Checks that atomic_file::write() either puts the whole new content in place or leaves what was
 * there, and that it leaves no extra files behind. Success is an empty string and failure a
 * message, so the tests compare isEmpty() with the expected outcome and then look at the disk. One
 * test varies what lies at the path beforehand; the other makes the write itself fail through a
 * process-wide file size limit.
 */
#include "utils/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // The marker text keeps a file that cannot be opened apart from one that is empty, which
    // matters for the row that writes no bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestAtomicFile final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What lies at the path before, what is written, and whether it goes through.
    void replacesWholeOrNotAtAll_data()
    {
        QTest::addColumn<QString>("before"); // "file", "folder", "nothing" or "no folder"
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("written");
        QTest::newRow("replaces the old file") << u"file"_s << QByteArray("new text") << true;
        QTest::newRow("creates a new file") << u"nothing"_s << QByteArray("new text") << true;
        QTest::newRow("empty bytes leave an empty file") << u"file"_s << QByteArray() << true;
        QTest::newRow("a folder at the path stays")
            << u"folder"_s << QByteArray("new text") << false;
        QTest::newRow("a missing folder is reported")
            << u"no folder"_s << QByteArray("new text") << false;
    }

    void replacesWholeOrNotAtAll()
    {
        QFETCH(QString, before);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, written);
        QTemporaryDir root;
        const QString folder =
            before == u"no folder" ? root.filePath(QStringLiteral("missing")) : root.path();
        const QString path = QDir(folder).filePath(QStringLiteral("target.json"));
        // The QFile closes at the end of this block, so the old text is flushed to disk before the
        // write under test.
        if (before == u"file") {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old text");
        } else if (before == u"folder") {
            QVERIFY(QDir().mkpath(path));
        }

        const QString failure = atomic_file::write(path, bytes);

        QCOMPARE(failure.isEmpty(), written);
        if (written) {
            QCOMPARE(contentOf(path), bytes);
        } else if (before == u"folder") {
            QVERIFY(QFileInfo(path).isDir());
        } else {
            QVERIFY(!QFileInfo::exists(path));
        }
        // Nothing else stays behind in the folder.
        const QStringList expected =
            before == u"nothing" && !written ? QStringList() : QStringList{u"target.json"_s};
        if (before != u"no folder") {
            // Hidden entries are listed too, so a leftover temporary file with a leading dot would
            // show up.
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     expected);
        }
    }

    // A write that fails half-way (here: the process may not make files larger than 4 KiB) is
    // reported, and the old file keeps its text.
    void aFailedWriteKeepsTheOldFile()
    {
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("favorites.json"));
        QVERIFY(atomic_file::write(path, "old text").isEmpty());

        rlimit previous{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &previous) == 0);
        // By default SIGXFSZ ends the process; with the signal ignored, the oversized write
        // returns an error instead.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previous;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again afterwards.
        small.rlim_cur = 4096;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        // A failing QVERIFY returns early, so the limit and the handler are put back by a guard;
        // otherwise they would affect everything that runs later in the process.
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &previous);
            std::signal(SIGXFSZ, oldHandler);
        });
        // 65536 bytes against a limit of 4096, so the write cannot complete.
        const QString failure = atomic_file::write(path, QByteArray(64 * 1024, 'x'));

        QVERIFY(!failure.isEmpty());
        QCOMPARE(contentOf(path), QByteArray("old text"));
        QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"favorites.json"_s});
    }
};

QTEST_MAIN(TestAtomicFile)
#include "test_atomic_file.moc"
