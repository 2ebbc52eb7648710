/*
 * Checks that ImageDiskCache holds to its entry limit of 3 while pictures are written, rewritten,
 * removed and cleared. The steps share one cache in a temporary folder, so each starts from what
 * the step before left.
 */
#include "services/media/image_disk_cache.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

QUrl picture(int n)
{
    return QUrl(QStringLiteral("https://img.example/e%1.png").arg(n));
}

// Counts pictures that can really be read back, as a check beside the cache's own objectCount.
int readable(ImageDiskCache& cache, int count)
{
    int found = 0;
    for (int n = 0; n < count; ++n) {
        found += cache.read(picture(n), 1024).has_value() ? 1 : 0;
    }
    return found;
}

} // namespace

class TestImageDiskCache final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The entry limit holds across writes, rewrites, removals and clearing.
    void entryLimit()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        ImageDiskCache cache(folder.path(), 1 << 20, ImageDiskCache::Limits{3, 0});
        const QByteArray png("\x89PNG bytes");
        for (int n = 0; n < 5; ++n) {
            cache.write(picture(n), png, "image/png");
        }
        QCOMPARE(cache.objectCount(), 3);
        QCOMPARE(readable(cache, 5), 3);

        // Writing a kept entry again replaces it: nothing else goes.
        for (int n = 0; n < 5; ++n) {
            // Which three pictures were kept is not assumed; reading finds them.
            if (cache.read(picture(n), 1024)) {
                cache.write(picture(n), png + "2", "image/png");
            }
        }
        QCOMPARE(readable(cache, 5), 3);

        // A removed entry makes room for one more, and only one.
        for (int n = 0; n < 5; ++n) {
            if (cache.read(picture(n), 1024)) {
                cache.remove(picture(n));
                break;
            }
        }
        QCOMPARE(readable(cache, 5), 2);
        // Two entries plus this one reach the limit, so the next write has to push one out.
        cache.write(picture(10), png, "image/png");
        QCOMPARE(cache.objectCount(), 3);
        cache.write(picture(11), png, "image/png");
        QCOMPARE(cache.objectCount(), 3);

        cache.clear();
        QCOMPARE(cache.objectCount(), 0);
        for (int n = 0; n < 4; ++n) {
            cache.write(picture(n), png, "image/png");
        }
        // Clearing must also reset the count, or fewer than three would fit.
        QCOMPARE(readable(cache, 4), 3);
    }
};

QTEST_GUILESS_MAIN(TestImageDiskCache)
#include "test_image_disk_cache.moc"
