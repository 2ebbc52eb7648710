#include "services/vote/vote_crop_temp_file_service.h"
#include "support/task_runner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

void touch(const QString& path, const QDateTime& modified)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("png");
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

class TestVoteCropTempFileService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deletesOnlyExpiredCrops()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("vote-crop"));
        QVERIFY(QDir().mkpath(folder));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime old = now.addSecs(-VoteCropTempFileService::maxAgeSeconds - 60);
        QDir dir(folder);
        touch(dir.filePath(QStringLiteral("vote-crop-1.png")), old);
        touch(dir.filePath(QStringLiteral("vote-crop-2.png")), now.addSecs(-3600));
        touch(dir.filePath(QStringLiteral("other.png")), old);
        QVERIFY(dir.mkdir(QStringLiteral("vote-crop-dir")));
        // A link whose target is old and outside the folder is left alone.
        const QString outside = root.filePath(QStringLiteral("keep.png"));
        touch(outside, old);
        QVERIFY(QFile::link(outside, dir.filePath(QStringLiteral("vote-crop-link.png"))));

        runTask(VoteCropTempFileService::cleanupExpiredFiles(folder, now));

        QCOMPARE(
            dir.entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral("other.png"), QStringLiteral("vote-crop-2.png"),
                         QStringLiteral("vote-crop-dir"), QStringLiteral("vote-crop-link.png")}));
        QVERIFY(QFile::exists(outside));
    }

    void createsAMissingFolder()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("vote-crop"));
        runTask(
            VoteCropTempFileService::cleanupExpiredFiles(folder, QDateTime::currentDateTimeUtc()));
        QVERIFY(QFileInfo(folder).isDir());
    }
};

QTEST_GUILESS_MAIN(TestVoteCropTempFileService)
#include "test_vote_crop_temp_file_service.moc"
