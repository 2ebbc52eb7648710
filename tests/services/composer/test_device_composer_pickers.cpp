/*
 * Tests the services that pick an image or a video from the device, with a scripted picker in
 * place of the system dialog. Each test sets the picker's answers first, runs the service's
 * coroutine to its end with runTask, then checks the returned record and what the picker was
 * asked. A video pick also passes its path to a duration probe, replaced here by one that gives a
 * fixed answer. Cancelling gives no record, an unknown length or duration gives a record with that
 * field empty, and a picker that cannot open throws.
 */
#include "platform/composer_local_files.h"
#include "services/composer/device_composer_image_picker_service.h"
#include "services/composer/device_composer_video_picker_service.h"
#include "support/scripted_file_picker.h"
#include "support/task_runner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Duration = std::optional<std::chrono::milliseconds>;

// Answers every probe with one duration and records the paths it was given.
class ScriptedDurationProbe final : public VideoDurationProbe {
public:
    // Empty until a test sets it, so by default the probe reports that no duration is known.
    Duration answer;
    QStringList probed;

    // The path is taken by value, so the coroutine frame owns its copy and a caller's temporary
    // may go away.
    QCoro::Task<Duration> probe(QString path) override
    {
        probed.append(path);
        co_return answer;
    }
};

} // namespace

class TestDeviceComposerPickers final : public QObject {
    Q_OBJECT

private:
    // The folder is removed with its files when the test object is destroyed; the tests share it,
    // so a reused file name overwrites the earlier file.
    QTemporaryDir m_dir;

    // A file of the given length in the test's folder.
    QString fileOf(const QString& name, qsizetype bytes)
    {
        // Gives an empty path when the file cannot be opened or fully written, so callers must
        // verify it is not empty before using it.
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(bytes, 'x')) != bytes) {
            return {};
        }
        return path;
    }

private Q_SLOTS:
    void imagePickAsksForImagesAndDescribesTheFile()
    {
        // The name mixes a non-ASCII character and a space to show that both reach the record's
        // name unchanged; 5 is the byte count expected back as the size.
        const QString path = fileOf(u"猫 cat.png"_s, 5);
        QVERIFY(!path.isEmpty());
        ScriptedFilePicker picker;
        picker.answers = {path};
        DeviceComposerImagePickerService service(picker);

        const std::optional<PickedComposerImage> picked = runTask(service.pickImage());
        QCOMPARE(picked, std::optional(PickedComposerImage{path, u"猫 cat.png"_s, 5}));
        QCOMPARE(picker.asked.size(), 1);
        QCOMPARE(picker.asked.first().label, u"Images"_s);
        QCOMPARE(picker.asked.first().extensions,
                 (QStringList{u"jpg"_s, u"jpeg"_s, u"png"_s, u"bmp"_s, u"webp"_s, u"gif"_s,
                              u"tif"_s, u"tiff"_s, u"apng"_s}));
    }

    void cancellingGivesNone()
    {
        ScriptedFilePicker picker;
        // Both services use this one picker, so it needs one cancelled answer for each of the two
        // calls.
        picker.answers = {std::nullopt, std::nullopt};
        ScriptedDurationProbe probe;
        DeviceComposerImagePickerService images(picker);
        DeviceComposerVideoPickerService videos(picker, probe);

        QVERIFY(!runTask(images.pickImage()));
        QVERIFY(!runTask(videos.pickVideo()));
        // Without a file there is nothing to measure, so cancelling must return before the probe
        // runs.
        QVERIFY(probe.probed.isEmpty());
    }

    void unreadableLengthStillGivesARecord_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << m_dir.filePath(u"gone.jpg"_s) << u"gone.jpg"_s;
        // The path ends in a slash, so there is no file name after it, and the whole path is
        // expected as the name.
        QTest::newRow("a folder") << m_dir.path() + u"/"_s << m_dir.path() + u"/"_s;
    }
    void unreadableLengthStillGivesARecord()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        ScriptedFilePicker picker;
        picker.answers = {path};
        DeviceComposerImagePickerService service(picker);

        QCOMPARE(runTask(service.pickImage()),
                 std::optional(PickedComposerImage{path, name, std::nullopt}));
    }

    void pickedNetworkPathMayBeOpenedAfterwards()
    {
        const QString share = u"\\\\picker-test-host\\share\\clip.mp4"_s;
        // Establishes the starting point: the share is not openable before it is picked. The
        // composerLocalFiles() state outlives this test, so the host name should not be picked or
        // allowed elsewhere in this program.
        QVERIFY(!composerLocalFiles().openablePath(share));
        ScriptedFilePicker picker;
        picker.answers = {share};
        ScriptedDurationProbe probe;
        DeviceComposerVideoPickerService service(picker, probe);

        const std::optional<PickedComposerVideo> picked = runTask(service.pickVideo());
        QVERIFY(picked);
        QCOMPARE(picked->name, u"clip.mp4"_s);
        // The share cannot be read, so the size is empty, but the pick still succeeds.
        QVERIFY(!picked->sizeBytes);
        // Picking is what makes the path openable, and it comes back with forward slashes in place
        // of the backslashes.
        QCOMPARE(composerLocalFiles().openablePath(share),
                 std::optional(u"//picker-test-host/share/clip.mp4"_s));
    }

    void videoPickAsksForVideosAndProbesTheDuration_data()
    {
        QTest::addColumn<Duration>("probed");
        // 42'500ms is 42.5 seconds; the fraction shows that the duration is not rounded to whole
        // seconds.
        QTest::newRow("a duration") << Duration(42'500ms);
        QTest::newRow("none") << Duration();
    }
    void videoPickAsksForVideosAndProbesTheDuration()
    {
        QFETCH(Duration, probed);
        const QString path = fileOf(u"clip.mp4"_s, 12);
        QVERIFY(!path.isEmpty());
        ScriptedFilePicker picker;
        picker.answers = {path};
        ScriptedDurationProbe probe;
        probe.answer = probed;
        DeviceComposerVideoPickerService service(picker, probe);

        QCOMPARE(runTask(service.pickVideo()),
                 std::optional(PickedComposerVideo{path, u"clip.mp4"_s, 12, probed}));
        // The probe must run exactly once, on the path that was picked.
        QCOMPARE(probe.probed, QStringList{path});
        QCOMPARE(picker.asked.first().label, u"Videos"_s);
        // List comparison is ordered, so rearranging the service's extensions fails this check as
        // well as adding or removing one.
        QCOMPARE(picker.asked.first().extensions,
                 (QStringList{u"mov"_s, u"wmv"_s, u"mkv"_s, u"mp4"_s, u"webm"_s, u"avi"_s,
                              u"mpeg"_s, u"mpg"_s}));
    }

    void pickerThatCannotOpenFailsTheCall()
    {
        ScriptedFilePicker picker;
        picker.failToOpen = true;
        ScriptedDurationProbe probe;
        DeviceComposerImagePickerService images(picker);
        DeviceComposerVideoPickerService videos(picker, probe);

        // A dialog that fails to open must reach the caller as an exception, so that it is not
        // mistaken for a cancelled pick, which returns none.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(images.pickImage()));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(videos.pickVideo()));
    }
};

QTEST_MAIN(TestDeviceComposerPickers)
#include "test_device_composer_pickers.moc"
