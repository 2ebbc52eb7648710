/*
 * Checks which strings may be turned into a local path to open. Each row feeds one string to a
 * fresh ComposerLocalFiles, after naming a picked file to it if the row has one, and compares the
 * path it gives back. Paths on this machine pass in a tidied form, while paths that name another
 * host pass only if that same file was picked before.
 */
#include "platform/composer_local_files.h"

#include <QTest>

class TestComposerLocalFiles final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensOnlyWhatMayBeOpened_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("source");
        // Empty: not opened.
        QTest::addColumn<QString>("opened");

        const QString none;
        QTest::newRow("drive path") << none << QStringLiteral("C:\\Users\\me\\a.png")
                                    << QStringLiteral("C:/Users/me/a.png");
        QTest::newRow("drive path, forward slashes")
            << none << QStringLiteral("d:/pics/a.png") << QStringLiteral("d:/pics/a.png");
        // Blanks around the path are dropped, the one inside the name stays.
        QTest::newRow("posix path")
            << none << QStringLiteral(" /home/me/a b.png ") << QStringLiteral("/home/me/a b.png");
        // Percent escapes are decoded as UTF-8: %E5%9B%BE becomes one character.
        QTest::newRow("host-less file URL")
            << none << QStringLiteral("file:///C:/pics/%E5%9B%BE.png")
            << QStringLiteral("C:/pics/图.png");
        QTest::newRow("host-less posix file URL")
            << none << QStringLiteral("file:///home/me/a.png") << QStringLiteral("/home/me/a.png");
        QTest::newRow("UNC path from content")
            << none << QStringLiteral("\\\\host\\share\\a.png") << none;
        QTest::newRow("UNC path with slashes")
            << none << QStringLiteral("//host/share/a.png") << none;
        QTest::newRow("device namespace")
            << none << QStringLiteral("\\\\?\\UNC\\host\\share\\a.png") << none;
        QTest::newRow("host-named file URL")
            << none << QStringLiteral("file://host/share/a.png") << none;
        // The URL names no host, but its path is //host/share/a.png, which is a UNC path all the
        // same.
        QTest::newRow("file URL with an empty host and a UNC path")
            << none << QStringLiteral("file:////host/share/a.png") << none;
        QTest::newRow("UNC path the picker returned")
            << QStringLiteral("\\\\host\\share\\a.png") << QStringLiteral("\\\\host\\share\\a.png")
            << QStringLiteral("//host/share/a.png");
        // The pick and the source are written differently; both come down to //host/share/a.png,
        // so the pick counts.
        QTest::newRow("the picked UNC path as a file URL")
            << QStringLiteral("\\\\host\\share\\a.png") << QStringLiteral("file://host/share/a.png")
            << QStringLiteral("//host/share/a.png");
        // A pick opens one file, not the rest of its share.
        QTest::newRow("another file on the picked host")
            << QStringLiteral("\\\\host\\share\\a.png") << QStringLiteral("\\\\host\\share\\b.png")
            << none;
        QTest::newRow("remote address")
            << none << QStringLiteral("https://pic.vizu.com/a.png") << none;
        QTest::newRow("data address")
            << none << QStringLiteral("data:image/png;base64,AAAA") << none;
        QTest::newRow("blank") << none << QStringLiteral("  ") << none;
    }

    void opensOnlyWhatMayBeOpened()
    {
        QFETCH(QString, picked);
        QFETCH(QString, source);
        QFETCH(QString, opened);
        ComposerLocalFiles files;
        if (!picked.isEmpty()) {
            files.rememberPicked(picked);
        }
        // No path becomes an empty string, to match the empty column of refused rows.
        QCOMPARE(files.openablePath(source).value_or(QString()), opened);
    }
};

QTEST_GUILESS_MAIN(TestComposerLocalFiles)
#include "test_composer_local_files.moc"
