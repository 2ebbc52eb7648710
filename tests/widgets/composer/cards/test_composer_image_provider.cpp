/*
 * Checks how an image source string resolves to a URL with loading options, or to nothing. A table
 * row gives the source, the expected outcome and, where it matters, a path to record as picked
 * beforehand. The test body builds a fresh ComposerLocalFiles per row, so a path recorded for one
 * row cannot let another row's source through.
 */
#include "platform/composer_local_files.h"
#include "widgets/composer/cards/composer_image_provider.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestComposerImageProvider final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resolvesAddressesAndLocalFiles_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("source");
        // "none", "network" or "file".
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QUrl>("url");
        const QString none;
        QTest::newRow("blank") << none << u" \t "_s << u"none"_s << QUrl();
        // The expected URL has no spaces, so the source must be trimmed before it is parsed.
        QTest::newRow("https") << none << u" https://pic.vizu.com/a.png "_s << u"network"_s
                               << QUrl(u"https://pic.vizu.com/a.png"_s);
        QTest::newRow("upper-case scheme") << none << u"HTTPS://pic.vizu.com/a.png"_s
                                           << u"network"_s << QUrl(u"https://pic.vizu.com/a.png"_s);
        QTest::newRow("http") << none << u"http://pic.vizu.com/a.png"_s << u"network"_s
                              << QUrl(u"http://pic.vizu.com/a.png"_s);
        QTest::newRow("data") << none << u"data:image/png;base64,AAAA"_s << u"network"_s
                              << QUrl(u"data:image/png;base64,AAAA"_s);
        QTest::newRow("blob") << none << u"Blob:https://vizu.com/1"_s << u"network"_s
                              << QUrl(u"blob:https://vizu.com/1"_s);
        // A drive letter looks like a one-letter URL scheme, so this path has to be told apart
        // from an address with an unknown scheme, which resolves to nothing.
        QTest::newRow("drive path")
            << none << u"C:\\pics\\a.png"_s << u"file"_s << QUrl::fromLocalFile(u"C:/pics/a.png"_s);
        QTest::newRow("path without a scheme") << none << u"/home/me/a b.png"_s << u"file"_s
                                               << QUrl::fromLocalFile(u"/home/me/a b.png"_s);
        QTest::newRow("another scheme") << none << u"ftp://vizu.com/a.png"_s << u"none"_s << QUrl();
        QTest::newRow("UNC path from content")
            << none << u"\\\\host\\share\\a.png"_s << u"none"_s << QUrl();
        QTest::newRow("host-named file URL from content")
            << none << u"file://host/share/a.png"_s << u"none"_s << QUrl();
        // The same source is refused two rows up; only the picked column differs, so the record of
        // picked paths makes the difference.
        QTest::newRow("UNC path the picker returned")
            << u"\\\\host\\share\\a.png"_s << u"\\\\host\\share\\a.png"_s << u"file"_s
            << QUrl::fromLocalFile(u"//host/share/a.png"_s);
    }

    void resolvesAddressesAndLocalFiles()
    {
        QFETCH(QString, picked);
        QFETCH(QString, source);
        QFETCH(QString, kind);
        QFETCH(QUrl, url);
        ComposerLocalFiles files;
        if (!picked.isEmpty()) {
            files.rememberPicked(picked);
        }
        const std::optional<ComposerImageProvider> provider =
            resolveComposerImageProvider(source, files);
        // The checks below dereference provider, so rows without one must end here.
        if (kind == u"none"_s) {
            QVERIFY(!provider);
            return;
        }
        QVERIFY(provider);
        QCOMPARE(provider->url, url);
        const bool local = kind == u"file"_s;
        QCOMPARE(provider->isLocalFile, local);
        // Only the program's own local files are read from disk.
        QCOMPARE(provider->options.allowLocalSources, local);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestComposerImageProvider)
#include "test_composer_image_provider.moc"
