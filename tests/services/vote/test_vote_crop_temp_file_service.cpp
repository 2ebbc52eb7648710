/*
 * Tests, on real files, how temporary crop images are recognised, named and removed. A slot ending
 * in _data fills a table, and the slot of the same name runs once for each row, reading it with
 * QFETCH. Tests that touch the disk build their own QTemporaryDir, which is removed when they end,
 * so no test depends on files left by another. The operations that return tasks go through
 * runTask, and the checks afterwards look at the disk itself.
 */
#include "services/vote/vote_crop_temp_file_service.h"
#include "support/task_runner.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A failed QVERIFY in here marks the test as failed but returns from this helper only, so the
// calling test runs on.
void touch(const QString& path, const QDateTime& modified)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("png");
    // Bytes still in the buffer would be written after setFileTime and move the modification time
    // to now, so they go out first.
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// A crop folder with one crop, a crop of the same name in another folder named like it, and a
// link in the crop folder to a file outside.
struct CropFixture {
    QTemporaryDir root;
    QString crop;
    QString cropFile;
    QString elsewhereFile;
    QString outsideFile;
    QString link;

    // Failure is reported by the result, because QVERIFY returns without a value and cannot be
    // used in a function that returns bool. Callers wrap the call in QVERIFY to stop their test.
    bool build()
    {
        crop = root.filePath(QStringLiteral("cache/vote-crop"));
        const QString elsewhere = root.filePath(QStringLiteral("elsewhere/vote-crop"));
        if (!QDir().mkpath(crop) || !QDir().mkpath(elsewhere)) {
            return false;
        }
        cropFile = crop + QStringLiteral("/vote-crop-1.png");
        elsewhereFile = elsewhere + QStringLiteral("/vote-crop-1.png");
        outsideFile = root.filePath(QStringLiteral("vote-crop-outside.png"));
        // The link's name fits the crop pattern, so only its being a link tells it apart from a
        // crop that may be deleted.
        link = crop + QStringLiteral("/vote-crop-link.png");
        for (const QString& path : {cropFile, elsewhereFile, outsideFile}) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write("png") != 3) {
                return false;
            }
        }
        return QFile::link(outsideFile, link);
    }
    // Table rows are written before a fixture exists, so they carry placeholders that are filled
    // in here. With the crop folder /tmp/x/cache/vote-crop, the text {crop}/vote-crop-1.png
    // becomes /tmp/x/cache/vote-crop/vote-crop-1.png.
    QString expand(QString path) const
    {
        // The crop folder as a UNC path in Windows separators: \\tmp\...\vote-crop.
        const QString uncCrop = u"\\\\"_s + crop.mid(1).replace(u'/', u'\\');
        return path.replace(QStringLiteral("{uncCrop}"), uncCrop)
            .replace(QStringLiteral("{crop}"), crop)
            .replace(QStringLiteral("{root}"), root.path());
    }
};

} // namespace

class TestVoteCropTempFileService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows that expect true name files the test does not create, so the answer has to come
    // from the text of the path: a parent folder called vote-crop and a file name that starts with
    // vote-crop-.
    void isManagedCropPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("managed");
        QTest::newRow("crop in its folder") << u"/c/vote-crop/vote-crop-17.png"_s << true;
        QTest::newRow("Windows separators, padded")
            << u"  C:\\cache\\vote-crop\\vote-crop-17.png "_s << true;
        // A relative path passes this check, while removeCropFile refuses one in the "relative
        // path" row further down.
        QTest::newRow("any extension") << u"vote-crop/vote-crop-x"_s << true;
        QTest::newRow("other name in the folder") << u"/c/vote-crop/photo.png"_s << false;
        // The folder name must match as a whole; vote-crops merely starts with it.
        QTest::newRow("folder vote-crops") << u"/c/vote-crops/vote-crop-17.png"_s << false;
        QTest::newRow("bare file name") << u"vote-crop-17.png"_s << false;
        QTest::newRow("blank") << u"   "_s << false;
        QTest::newRow("null") << QString() << false;
    }
    void isManagedCropPath()
    {
        QFETCH(QString, path);
        QFETCH(bool, managed);
        QCOMPARE(VoteCropTempFileService::isManagedCropPath(path), managed);
    }

    void deletesOnlyCropsDirectlyInTheFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("the crop") << u"{crop}/vote-crop-1.png"_s << true;
        // Once trimmed and resolved this is the crop itself: vote-crop/../vote-crop leads back to
        // the same folder.
        QTest::newRow("the crop, padded and through ..")
            << u" {crop}/../vote-crop/vote-crop-1.png "_s << true;
        // Folder and file names both fit the pattern, so only a comparison with the folder passed
        // in can refuse this path.
        QTest::newRow("same name in another vote-crop folder")
            << u"{root}/elsewhere/vote-crop/vote-crop-1.png"_s << false;
        // The crop folder's path already begins with a slash, so this one begins with two.
        QTest::newRow("UNC form of the crop") << u"/{crop}/vote-crop-1.png"_s << false;
        QTest::newRow("UNC form with backslashes") << u"{uncCrop}\\vote-crop-1.png"_s << false;
        QTest::newRow("file URL of the crop") << u"file://{crop}/vote-crop-1.png"_s << false;
        QTest::newRow("link in the folder to a file outside")
            << u"{crop}/vote-crop-link.png"_s << false;
        QTest::newRow("relative path") << u"vote-crop/vote-crop-1.png"_s << false;
        // A file that is not there gives false rather than an exception.
        QTest::newRow("missing crop") << u"{crop}/vote-crop-2.png"_s << false;
    }
    void deletesOnlyCropsDirectlyInTheFolder()
    {
        QFETCH(QString, path);
        QFETCH(bool, deleted);
        CropFixture fixture;
        QVERIFY(fixture.build());

        // Each row has a fresh fixture, so a deletion in one row cannot change the result of the
        // next.
        QCOMPARE(VoteCropTempFileService::removeCropFile(fixture.crop, fixture.expand(path)),
                 deleted);

        // The disk must agree with the returned value: a refused path has to leave the crop in
        // place.
        QCOMPARE(QFileInfo::exists(fixture.cropFile), !deleted);
        QVERIFY(QFileInfo::exists(fixture.elsewhereFile));
        QVERIFY(QFileInfo::exists(fixture.outsideFile));
        // QFileInfo::exists follows a link and would report on its target, so the link itself is
        // checked with isSymLink.
        QVERIFY(QFileInfo(fixture.link).isSymLink());
    }

    void deleteFilesTakesEachPathOnce()
    {
        CropFixture fixture;
        QVERIFY(fixture.build());
        const QString second = fixture.crop + u"/vote-crop-2.png"_s;
        QFile file(second);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        // The first two entries name the same file. The second crop comes after the null and blank
        // entries, so its removal shows that these do not end the run.
        runTask(VoteCropTempFileService::deleteFiles(
            fixture.crop, {u"  "_s + fixture.cropFile + u" "_s, fixture.cropFile, QString(),
                           u"   "_s, second, fixture.link, fixture.elsewhereFile}));

        QVERIFY(!QFileInfo::exists(fixture.cropFile));
        QVERIFY(!QFileInfo::exists(second));
        QVERIFY(QFileInfo(fixture.link).isSymLink());
        QVERIFY(QFileInfo::exists(fixture.elsewhereFile));
        QVERIFY(QFileInfo::exists(fixture.outsideFile));
    }

    void deletesOnlyExpiredCrops()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("vote-crop"));
        QVERIFY(QDir().mkpath(folder));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // A minute beyond the limit keeps the file expired even where file times are stored
        // coarsely.
        const QDateTime old = now.addSecs(-VoteCropTempFileService::maxAgeSeconds - 60);
        QDir dir(folder);
        touch(dir.filePath(QStringLiteral("vote-crop-1.png")), old);
        // One hour old and expected to stay, so this test needs maxAgeSeconds to be above 3600.
        touch(dir.filePath(QStringLiteral("vote-crop-2.png")), now.addSecs(-3600));
        // Old enough to go, but the name lacks the vote-crop- prefix.
        touch(dir.filePath(QStringLiteral("other.png")), old);
        QVERIFY(dir.mkdir(QStringLiteral("vote-crop-dir")));
        // A link whose target is old and outside the folder is left alone.
        const QString outside = root.filePath(QStringLiteral("keep.png"));
        touch(outside, old);
        QVERIFY(QFile::link(outside, dir.filePath(QStringLiteral("vote-crop-link.png"))));

        runTask(VoteCropTempFileService::cleanupExpiredFiles(folder, now));

        // entryList sorts by name unless told otherwise, which fixes the order expected here.
        // QDir::System also lists a link whose target is gone.
        QCOMPARE(
            dir.entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral("other.png"), QStringLiteral("vote-crop-2.png"),
                         QStringLiteral("vote-crop-dir"), QStringLiteral("vote-crop-link.png")}));
        QVERIFY(QFile::exists(outside));
    }

    void croppedImageName_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("expected");
        QTest::newRow("extension cut") << u"photo.jpeg"_s << u"photo-square.png"_s;
        QTest::newRow("Windows path without extension")
            << u"C:\\Users\\me\\cat"_s << u"cat-square.png"_s;
        // Trimming gives a.b.c.png, the cut at the last dot leaves a.b.c, and the suffix makes
        // a.b.c-square.png.
        QTest::newRow("last dot only") << u" a.b.c.png "_s << u"a.b.c-square.png"_s;
        QTest::newRow("blank") << u"   "_s << u"vote-image-square.png"_s;
        // Nothing follows the last slash, so the default stem vote-image is used, as for blank
        // input.
        QTest::newRow("folder only") << u"/tmp/pictures/"_s << u"vote-image-square.png"_s;
        // A dot at the very start does not count as the beginning of an extension, so the whole
        // name is kept as the stem.
        QTest::newRow("only an extension") << u".png"_s << u".png-square.png"_s;
    }
    void croppedImageName()
    {
        QFETCH(QString, picked);
        QFETCH(QString, expected);
        QCOMPARE(VoteCropTempFileService::croppedImageName(picked), expected);
    }

    void createTempCropFileNamesANewCropInAFolderItMakes()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(u"cache/vote-crop"_s);
        const QString first = VoteCropTempFileService::createTempCropFile(folder);
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(QFileInfo(first).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QVERIFY(QRegularExpression(u"^vote-crop-\\d{16,}\\.png$"_s)
                    .match(QFileInfo(first).fileName())
                    .hasMatch());
        // The call makes the folder but only names the file; nothing exists at that path until it
        // is written, as happens below.
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(VoteCropTempFileService::isManagedCropPath(first));
        // A name already taken is never handed out again.
        QFile taken(first);
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        QVERIFY(VoteCropTempFileService::createTempCropFile(folder) != first);

        // A file where the folder should be: no crop can be made.
        const QString blocked = root.filePath(u"blocked"_s);
        // A plain file at this path keeps a folder from being made beneath it, which must surface
        // as an exception and not as an unusable path.
        QFile blocker(blocked);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, VoteCropTempFileService::createTempCropFile(
                                                         blocked + u"/vote-crop"_s));
    }

    void createsAMissingFolder()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("vote-crop"));
        // The folder was only named, never made, so the cleanup has to cope with its absence and
        // leave it ready for use.
        runTask(
            VoteCropTempFileService::cleanupExpiredFiles(folder, QDateTime::currentDateTimeUtc()));
        QVERIFY(QFileInfo(folder).isDir());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The include below is required
// because a Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestVoteCropTempFileService)
#include "test_vote_crop_temp_file_service.moc"
