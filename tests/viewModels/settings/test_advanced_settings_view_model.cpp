/*
 * Drives the advanced settings page model from outside, with fake network routes, scripted dialogs
 * and a temporary directory in place of the real ones. The file, download and cache flows start
 * with a plain call that takes callbacks for the dialogs and report back through messageRequested,
 * so a test attaches a spy, starts the flow and reads the text with nextMessage. init builds the
 * settings, the emotion controller and the file service anew, and makeModel passes raw pointers to
 * them into a model, which has to be gone before cleanup frees them.
 */
#include "services/composer/emotion_config_file_service.h"
#include "support/app_settings_fixture.h"
#include "support/fake_emotion_routes.h"
#include "support/fake_forum_fixture.h"
#include "support/scripted_file_picker.h"
#include "support/try_hang_guard.h"
#include "userdata/favorite_emotion_store.h"
#include "viewModels/composer/composer_emotion_catalog_controller.h"
#include "viewModels/settings/advanced_settings_view_model.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

using Action = AdvancedSettingsViewModel::EmotionConfigFileAction;
using Question = AdvancedSettingsViewModel::Question;

// Wraps a ready answer as the task a dialog callback returns. The action is taken by value, so it
// is copied into the coroutine frame and does not depend on the caller's temporary.
QCoro::Task<std::optional<Action>> choose(std::optional<Action> action)
{
    co_return action;
}

QCoro::Task<bool> yes()
{
    co_return true;
}

// A small catalogue with the top-level "categories" array that the file check asks for. Its single
// category is 自选, which differs from what the download test expects afterwards.
const QByteArray kCatalog =
    R"({"categories":[{"category":"自选","emotions":[{"url":"http://pic.vizu.test/e/1.png"}]}]})";

} // namespace

class TestAdvancedSettingsViewModel final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppSettingsFixture> m_fixture;
    std::shared_ptr<FavoriteEmotionStore> m_favorites;
    std::unique_ptr<ComposerEmotionCatalogController> m_emotions;
    ScriptedFilePicker m_picker;
    std::unique_ptr<EmotionConfigFileService> m_files;
    FakeEmotionRoutes m_routes;

    // The default endpoint is a null string, which suits the tests that download nothing. The
    // directory and the date come from fixed callbacks, so the expected texts and date ranges do
    // not depend on the machine or the day of the run.
    std::unique_ptr<AdvancedSettingsViewModel> makeModel(QString endpoint = QString())
    {
        AdvancedSettingsViewModel::Dependencies dependencies;
        dependencies.settings = m_fixture->settings.get();
        dependencies.emotionController = m_emotions.get();
        dependencies.emotionFiles = m_files.get();
        dependencies.httpClient = &m_forum.client();
        dependencies.emotionEndpoint = endpoint;
        dependencies.jumpLogDirectory = [] { return u"/data/pelorand/logs"_s; };
        dependencies.today = [] { return QDate(2026, 12, 17); };
        return std::make_unique<AdvancedSettingsViewModel>(std::move(dependencies));
    }

    QString writeFile(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir->filePath(name);
        // The local QFile closes on return, which flushes the bytes before the caller hands the
        // path to a model.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

    // The message of the next flow, or "" when none comes.
    QString nextMessage(QSignalSpy& spy)
    {
        // A flow may emit while it is still being started, and wait() sees just the signals that
        // arrive after it begins, so the spy is looked at first.
        if (spy.isEmpty() && !spy.wait(kTryHangGuardMs)) {
            return QString();
        }
        // Taking the entry out of the spy lets the next call read the next message, and lets a
        // later size of 0 mean that nothing further was said.
        return spy.takeFirst().at(0).toString();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_forum.reset();
        m_routes = registerFakeEmotionRoutes(m_forum.server(), m_forum.endpoints());
        m_dir = std::make_unique<QTemporaryDir>();
        m_fixture = std::make_unique<AppSettingsFixture>();
        const QString root = m_dir->path();
        // The root is captured as a string copy, so the store's callback does not reach back into
        // m_dir, which cleanup destroys while m_favorites still holds the store.
        m_favorites = std::make_shared<FavoriteEmotionStore>(
            [root] { return root; },
            [] { return QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc()); });
        m_emotions = std::make_unique<ComposerEmotionCatalogController>(
            ComposerEmotionCatalogController::TextLoader(),
            ComposerEmotionCatalogController::TextLoader(), m_favorites);
        // Binding is finished before a test runs, so the controller already follows these settings
        // when a test changes the custom file path.
        runTask(m_emotions->bindSettingsViewModel(*m_fixture->settings));
        // A new picker drops the answers and the asked list of the previous test; the count of 2
        // in emotionFileFlows relies on that.
        m_picker = ScriptedFilePicker();
        m_files = std::make_unique<EmotionConfigFileService>(m_picker);
    }

    void cleanup()
    {
        // The controller is bound to the settings inside the fixture, so it goes first and the
        // fixture after it.
        m_emotions.reset();
        m_files.reset();
        m_fixture.reset();
        m_dir.reset();
    }

    void intervalLabels_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("label");
        QTest::newRow("6") << 6 << u"6 小时"_s;
        QTest::newRow("12") << 12 << u"12 小时"_s;
        QTest::newRow("24") << 24 << u"1 天"_s;
        QTest::newRow("72") << 72 << u"3 天"_s;
        QTest::newRow("168") << 168 << u"7 天"_s;
        // 36 hours is a day and a half. Since it is not a multiple of 24 it stays in hours,
        // whereas 72 becomes 3 days.
        QTest::newRow("36") << 36 << u"36 小时"_s;
    }

    void intervalLabels()
    {
        QFETCH(int, hours);
        QFETCH(QString, label);
        QCOMPARE(AdvancedSettingsViewModel::formatVideoUploadConfigRefreshIntervalHours(hours),
                 label);
    }

    // An edit passes the current override to the dialog and stores what comes back. Spaces are
    // trimmed, so "  8.1.0 " is shown as 8.1.0, and an empty answer removes the override and
    // brings the default back.
    void apiVersionTile()
    {
        auto model = makeModel();
        QCOMPARE(model->apiVersionSubtitle(), u"当前使用默认 API 版本片段：8.0.68"_s);
        QString offered;
        model->editApiVersion([&](QString current) -> QCoro::Task<std::optional<QString>> {
            offered = current;
            co_return u"  8.1.0 "_s;
        });
        QTRY_COMPARE(model->apiVersionSubtitle(), u"当前自定义 API 版本片段：8.1.0"_s);
        // Without an override the dialog is offered an empty text, not the default version 8.0.68.
        QCOMPARE(offered, QString());
        model->editApiVersion([&](QString current) -> QCoro::Task<std::optional<QString>> {
            offered = current;
            co_return QString();
        });
        QTRY_COMPARE(model->apiVersionSubtitle(), u"当前使用默认 API 版本片段：8.0.68"_s);
        QCOMPARE(offered, u"8.1.0"_s);
    }

    // The steps share one model and one settings record, so their order matters: the cancelled and
    // the invalid choice are checked against the good path stored by the first step.
    void emotionFileFlows()
    {
        auto model = makeModel();
        QSignalSpy messages(model.get(), &AdvancedSettingsViewModel::messageRequested);
        const QString good = writeFile(u"good.json"_s, kCatalog);
        const QString bad = writeFile(u"bad.json"_s, R"({"emotions":[]})");

        // A chosen file.
        m_picker.answers = {good};
        model->chooseEmotionConfigFile([] { return choose(Action::chooseFile); });
        QCOMPARE(nextMessage(messages), u"已更新表情配置文件。"_s);
        QCOMPARE(m_fixture->current().customEmotionConfigFilePath(), std::optional(good));
        QCOMPARE(model->emotionFileSubtitle(), u"当前自定义配置："_s + good);

        // A cancelled choice says nothing and keeps the file.
        m_picker.answers = {std::nullopt};
        model->chooseEmotionConfigFile([] { return choose(Action::chooseFile); });
        // There is no message to wait for here, so the consumed answer shows that the picker was
        // reached. The extra event pass gives the rest of the flow a chance to emit before the spy
        // is checked.
        QTRY_VERIFY(m_picker.answers.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(messages.size(), 0);
        // A dismissed dialog asks for no file.
        model->chooseEmotionConfigFile([] { return choose(std::nullopt); });
        QCoreApplication::processEvents();
        // The two requests are the chosen and the cancelled file; the dismissed dialog added none.
        QCOMPARE(m_picker.asked.size(), 2);

        // An invalid file keeps the old path and says why.
        m_picker.answers = {bad};
        model->chooseEmotionConfigFile([] { return choose(Action::chooseFile); });
        const QString why = nextMessage(messages);
        QVERIFY2(why.contains(u"categories"_s), qPrintable(why));
        QCOMPARE(m_fixture->current().customEmotionConfigFilePath(), std::optional(good));

        // The built-in catalogue, also when no path is set.
        model->chooseEmotionConfigFile([] { return choose(Action::useBuiltIn); });
        QCOMPARE(nextMessage(messages), u"已恢复内置表情配置。"_s);
        QVERIFY(!m_fixture->current().customEmotionConfigFilePath());
        model->chooseEmotionConfigFile([] { return choose(Action::useBuiltIn); });
        QCOMPARE(nextMessage(messages), u"已恢复内置表情配置。"_s);
        QCOMPARE(model->emotionFileSubtitle(), u"当前使用内置配置"_s);
    }

    // Two conditions are checked before the user is asked to confirm: a custom file path must be
    // set, and then an endpoint must exist. The counter staying at 0 shows that neither refusal
    // reached the question.
    void catalogueDownload()
    {
        int asked = 0;
        const auto confirm = [&asked](Question) {
            ++asked;
            return yes();
        };
        {
            auto model = makeModel(m_routes.catalogUrl.toString());
            QSignalSpy messages(model.get(), &AdvancedSettingsViewModel::messageRequested);
            QCOMPARE(model->emotionUpdateSubtitle(), u"请先设置自定义表情配置文件路径。"_s);
            model->updateEmotionConfigFromRemote(confirm);
            QCOMPARE(nextMessage(messages), u"请先设置自定义表情配置文件路径。"_s);
            QCOMPARE(asked, 0);
        }
        const QString target = writeFile(u"custom.json"_s, kCatalog);
        runTask(m_fixture->settings->updateCustomEmotionConfigFilePath(target));
        {
            // An endpoint of blanks counts as not configured.
            auto model = makeModel(u"  "_s);
            QSignalSpy messages(model.get(), &AdvancedSettingsViewModel::messageRequested);
            model->updateEmotionConfigFromRemote(confirm);
            QCOMPARE(nextMessage(messages), u"远程表情配置链接尚未配置。"_s);
            QCOMPARE(asked, 0);
        }
        // The spaces around the address have to be trimmed for the download to succeed.
        auto model = makeModel(u" "_s + m_routes.catalogUrl.toString() + u" "_s);
        QSignalSpy messages(model.get(), &AdvancedSettingsViewModel::messageRequested);
        Question question;
        model->updateEmotionConfigFromRemote([&](Question q) {
            question = q;
            return yes();
        });
        QCOMPARE(nextMessage(messages), u"已更新表情配置文件。"_s);
        // The question names the file that will be overwritten, so the user sees the target before
        // agreeing.
        QCOMPARE(question.message,
                 u"将从远程地址下载最新表情配置 JSON，并覆盖当前配置文件："_s + target);
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), m_routes.catalogBody());
        // kCatalog names just 自选, so a last category called 默认 cannot come from the text written
        // to the target above.
        QCOMPARE(m_emotions->catalog().categories.last().label(), u"默认"_s);
    }

    // Two entries are stored, the clock moves three days on, and a third is stored. Clearing
    // before the clock's current day removes the first two and leaves the third, hence the count
    // of 2 and the remaining size of 1.
    void clearingBeforeADayReportsTheCount()
    {
        runTask(m_fixture->cache->put(std::nullopt, u"exact"_s, 2, u"11"_s, u"1"_s));
        runTask(m_fixture->cache->put(std::nullopt, u"exact"_s, 3, u"12"_s, u"1"_s));
        m_fixture->clock.setNow(m_fixture->clock.now().addDays(3));
        runTask(m_fixture->cache->put(std::nullopt, u"exact"_s, 4, u"13"_s, u"1"_s));
        auto model = makeModel();
        QSignalSpy messages(model.get(), &AdvancedSettingsViewModel::messageRequested);
        QDate offeredFirst;
        QDate offeredLast;
        Question question;
        // The day is taken in local time because the user picks a local calendar day; a UTC date
        // could differ from it near midnight.
        const QDate day = m_fixture->clock.now().toLocalTime().date();
        model->clearReplyLocateCacheBeforeDay(
            [&](QDate first, QDate last) -> QCoro::Task<std::optional<QDate>> {
                offeredFirst = first;
                offeredLast = last;
                co_return day;
            },
            [&](Question q) {
                question = q;
                return yes();
            });
        QCOMPARE(nextMessage(messages), u"已清理 2 条回复定位缓存。"_s);
        QCOMPARE(offeredFirst, QDate(2020, 1, 1));
        // The last day on offer comes from the today callback set in makeModel.
        QCOMPARE(offeredLast, QDate(2026, 12, 17));
        QCOMPARE(question.message,
                 u"将清除 "_s + day.toString(u"yyyy-MM-dd"_s) + u" 之前的回复定位缓存。"_s);
        QCOMPARE(m_fixture->cache->size(), 1);
    }

    void cacheClearingAndNothingShownAfterThePageClosed()
    {
        auto model = makeModel();
        QSignalSpy messages(model.get(), &AdvancedSettingsViewModel::messageRequested);
        model->clearEmotionCache([](Question) { return yes(); });
        QCOMPARE(nextMessage(messages), u"已清除表情缓存。"_s);
        model->clearAllReplyLocateCache([](Question) { return yes(); });
        QCOMPARE(nextMessage(messages), u"已清除所有回复定位缓存。"_s);

        // The page closes while its question is open: dispose() runs inside the callback and the
        // answer is still yes. The flow then continues on a disposed model and must stay silent.
        model->clearAllReplyLocateCache([&](Question) -> QCoro::Task<bool> {
            model->dispose();
            co_return true;
        });
        QCoreApplication::processEvents();
        // wait() returning false rules out a message in the next 200 ms, and the size check covers
        // one emitted before the wait began.
        QVERIFY(!messages.wait(200));
        QCOMPARE(messages.size(), 0);

        // With just the settings supplied, a confirmed clearing ends in a message about the
        // unavailable service instead of a crash.
        AdvancedSettingsViewModel::Dependencies none;
        none.settings = m_fixture->settings.get();
        AdvancedSettingsViewModel bare(none);
        QSignalSpy bareMessages(&bare, &AdvancedSettingsViewModel::messageRequested);
        bare.clearEmotionCache([](Question) { return yes(); });
        QCOMPARE(nextMessage(bareMessages), u"表情缓存服务暂不可用。"_s);
    }

    void jumpLogFolder()
    {
        auto model = makeModel();
        QCOMPARE(runTask(model->resolveJumpLogDirectory()), u"/data/pelorand/logs"_s);
        AdvancedSettingsViewModel::Dependencies failing;
        failing.settings = m_fixture->settings.get();
        // An exception from the directory callback is turned into a fallback text, so the caller
        // of resolveJumpLogDirectory gets a string it can show and no exception.
        failing.jumpLogDirectory = []() -> QString { throw std::runtime_error("no folder"); };
        AdvancedSettingsViewModel broken(failing);
        QCOMPARE(runTask(broken.resolveJumpLogDirectory()), u"无法确定保存目录"_s);
    }
};

QTEST_MAIN(TestAdvancedSettingsViewModel)
#include "test_advanced_settings_view_model.moc"
