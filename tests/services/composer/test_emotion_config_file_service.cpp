/*
 * Tests the choice of a custom emotion configuration file through a scripted picker. The table
 * slot feeds a current file and a picker answer to the service, then checks the path returned and
 * the folder, label, extensions and button text requested. A separate slot checks that a picker
 * failure arrives as the service's own exception with a readable sentence.
 */
#include "services/composer/emotion_config_file_service.h"
#include "support/scripted_file_picker.h"
#include "support/task_runner.h"

#include <QDir>
#include <QTest>

class TestEmotionConfigFileService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void picksAFile_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("result");
        const QString here = QDir::currentPath();
        // The spaces around the current path are trimmed before its folder is taken, so "
        // /tmp/emoji/cat.json " opens the picker in "/tmp/emoji".
        QTest::newRow("in the current file's folder") << " /tmp/emoji/cat.json "
                                                      << "/tmp/emoji"
                                                      << "/tmp/emoji/dog.json"
                                                      << "/tmp/emoji/dog.json";
        // A relative answer is made absolute against the working directory: in /work, "rel/a.json"
        // would become "/work/rel/a.json".
        QTest::newRow("no current file")
            << QString() << QString() << "rel/a.json" << here + QStringLiteral("/rel/a.json");
        // A blank current path counts as no path, so no starting folder is requested.
        QTest::newRow("blank current file, cancelled")
            << "   " << QString() << QString() << QString();
        // An answer of spaces is not null, so it reaches the service as a real answer, which must
        // treat it as no choice.
        QTest::newRow("empty answer") << QString() << QString() << "  " << QString();
    }

    void picksAFile()
    {
        QFETCH(QString, current);
        QFETCH(QString, folder);
        QFETCH(QString, answer);
        QFETCH(QString, result);
        ScriptedFilePicker picker;
        // A null string in the table stands for a cancelled dialog, and the current file below is
        // converted the same way.
        picker.answers.append(answer.isNull() ? std::nullopt : std::optional<QString>(answer));
        EmotionConfigFileService service(picker);
        const std::optional<QString> chosen = runTask(service.pickCustomConfigFile(
            current.isNull() ? std::nullopt : std::optional<QString>(current)));
        // No choice is turned into an empty string, matching the rows that leave the result null,
        // since QString compares null and empty as equal.
        QCOMPARE(chosen.value_or(QString()), result);
        QCOMPARE(picker.asked.size(), 1);
        QCOMPARE(picker.asked.at(0).initialDirectory, folder);
        QCOMPARE(picker.asked.at(0).label, QStringLiteral("JSON"));
        QCOMPARE(picker.asked.at(0).extensions, QStringList{QStringLiteral("json")});
        QCOMPARE(picker.asked.at(0).acceptLabel, QStringLiteral("选择"));
    }

    void aFailingPickerGivesTheSentence()
    {
        ScriptedFilePicker picker;
        picker.failToOpen = true;
        EmotionConfigFileService service(picker);
        try {
            runTask(service.pickCustomConfigFile(std::nullopt));
            // Reached only if the call returns normally, so a swallowed failure does not pass
            // unnoticed.
            QFAIL("picked");
        } catch (const EmotionConfigFileException& failure) {
            QCOMPARE(failure.message(), QStringLiteral("选择本地配置文件失败。"));
        }
    }
};

QTEST_GUILESS_MAIN(TestEmotionConfigFileService)
#include "test_emotion_config_file_service.moc"
