/*
 * Checks how the composer's emotion catalogue is loaded, merged with the stored favourites,
 * switched to a custom file and dropped when a load is out of date. A temporary folder and a
 * favourites store with a fixed clock are rebuilt before every test, and the controllers of one
 * test share that store. Plain tests run a task straight to its end with `runTask`. Tests of
 * overlapping loads keep the tasks, wait until the held loader has been called, answer in a chosen
 * order, and then finish the tasks. Answering has to come before finishing, since a held task
 * cannot end without its text.
 */
#include "models/composer/composer_emotion_catalog.h"
#include "network/api_config.h"
#include "services/composer/composer_emotion_cache_manager.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "support/fake_emotion_routes.h"
#include "support/fake_forum_fixture.h"
#include "support/manual_clock.h"
#include "support/task_runner.h"
#include "userdata/favorite_emotion_store.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/reply_page_locator_cache_store.h"
#include "viewModels/composer/composer_emotion_catalog_controller.h"
#include "viewModels/settings/app_settings_view_model.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

// Keeps the catalogue's order, so comparing the result also checks where the favourites category
// stands.
QStringList labels(const ComposerEmotionCatalog& catalog)
{
    QStringList result;
    for (const ComposerEmotionCategory& category : catalog.categories) {
        result.append(category.label());
    }
    return result;
}

// Catalogue texts that the test hands out when it chooses.
class HeldTexts {
public:
    // The returned loader points back to this object, so a `HeldTexts` must outlive the controller
    // that uses it; the tests declare it first for that reason. The path argument is ignored, and
    // calls are told apart by their order alone: the first call gets index 0, the next one index
    // 1.
    ComposerEmotionCatalogController::TextLoader loader()
    {
        return [this](QString) -> QCoro::Task<QByteArray> {
            // A `QPromise` cannot be copied, so it is shared between this coroutine and the
            // waiting list.
            auto promise = std::make_shared<QPromise<QByteArray>>();
            promise->start();
            m_waiting.append(promise);
            QFuture<QByteArray> future = promise->future();
            // Suspends until `answer` finishes the promise. The captured `this` is not used after
            // this point, so a resumed load does not depend on the lambda still being there.
            co_return co_await future;
        };
    }
    int waiting() const { return int(m_waiting.size()); }
    // The index must be below `waiting()`, which is why tests wait for the expected count first.
    // The result goes in before `finish`, because finishing is what lets the awaiting load go on
    // and take it.
    void answer(int index, const QByteArray& text)
    {
        m_waiting.at(index)->addResult(text);
        m_waiting.at(index)->finish();
    }

private:
    QList<std::shared_ptr<QPromise<QByteArray>>> m_waiting;
};

QByteArray catalogNamed(const QString& label)
{
    return QStringLiteral(
               R"({"categories":[{"category":"%1","emotions":[{"url":"http:\/\/e/1.png"}]}]})")
        .arg(label)
        .toUtf8();
}

} // namespace

class TestComposerEmotionCatalogController final : public QObject {
    Q_OBJECT

private:
    // Deletes the folder and its content when replaced or destroyed, so stored favourites and
    // written files do not reach the next test.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<FavoriteEmotionStore> m_favorites;

    // With empty loaders the controller does its own reading: the built-in catalogue from the
    // program's resources and custom files from disk.
    std::unique_ptr<ComposerEmotionCatalogController> makeController()
    {
        return std::make_unique<ComposerEmotionCatalogController>(
            ComposerEmotionCatalogController::TextLoader(),
            ComposerEmotionCatalogController::TextLoader(), m_favorites);
    }

    // Holds back the built-in catalogue's text, the first loader, while custom files are still
    // read from disk.
    std::unique_ptr<ComposerEmotionCatalogController> makeHeldController(HeldTexts& held)
    {
        return std::make_unique<ComposerEmotionCatalogController>(
            held.loader(), ComposerEmotionCatalogController::TextLoader(), m_favorites);
    }

    // The file is closed, and so flushed, when the local `QFile` goes out of scope; the returned
    // path can be read at once.
    QString writeFile(const QString& name, const QByteArray& content)
    {
        QFile file(m_dir->filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. The clock stands still, so
    // favourites added in one test share a timestamp and their ids need another part to differ.
    // The folder path is copied into the store's callback, which therefore does not refer to
    // `m_dir`.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString root = m_dir->path();
        m_favorites = std::make_shared<FavoriteEmotionStore>(
            [root] { return root; },
            [] { return QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, QTimeZone::utc()); });
    }

    void normalizesTheCustomPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("normalized");
        // Blanks are removed on both sides of the quotes: first around them, then, once the quotes
        // are gone, around the path itself.
        QTest::newRow("quoted with spaces") << " \" /tmp/emoji/my.json \" "
                                            << "/tmp/emoji/my.json";
        QTest::newRow("relative") << "emoji.json"
                                  << QDir::current().absoluteFilePath(QStringLiteral("emoji.json"));
        // A null string in the second column stands for "no path"; here nothing is left after
        // trimming, and in the next row nothing is left between the quotes.
        QTest::newRow("blank") << "   " << QString();
        QTest::newRow("only quotes") << "\"\"" << QString();
    }

    void normalizesTheCustomPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, normalized);
        // The test is on null, not on empty, so a row that expects `""` would ask for an optional
        // holding an empty string rather than for `nullopt`.
        QCOMPARE(ComposerEmotionCatalogController::normalizeCustomConfigPath(path),
                 normalized.isNull() ? std::nullopt : std::optional<QString>(normalized));
    }

    // The rows fail at successively later stages: parsing, the type of the root, the type of
    // `categories`, and finally the search for something usable.
    void catalogueReading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("truncated")
            << QByteArray("{\"categories\": [") << "表情配置不是合法的 JSON。";
        QTest::newRow("root list") << QByteArray("[]") << "表情配置根节点必须是对象。";
        QTest::newRow("categories object")
            << QByteArray("{\"categories\": {}}") << "表情配置缺少 categories 列表。";
        // Neither entry counts: the category's one emotion has a blank address, and `3` is not an
        // object. Unusable entries leave nothing over, which is reported as an error instead of
        // giving an empty catalogue.
        QTest::newRow("no usable emotion")
            << QByteArray(
                   "{\"categories\": [{\"category\": \"a\", \"emotions\": [{\"url\": \" \"}]}, 3]}")
            << "表情配置中没有可用的分类或表情。";
    }

    void catalogueReading()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        try {
            ComposerEmotionCatalog::decode(text);
            QFAIL("decoded");
        } catch (const ComposerEmotionCatalogException& failure) {
            QCOMPARE(failure.message(), error);
        }
        // Does not depend on the data row. Numbers are accepted where text is expected, and a
        // title of 0 becomes "0" instead of passing for a missing one. The category has no name,
        // so its label is the placeholder.
        const ComposerEmotionCatalog numbers = ComposerEmotionCatalog::decode(
            "{\"categories\": [{\"emotions\": [{\"id\": 7, \"title\": 0, \"url\": \"u\"}]}]}");
        const ComposerEmotion& emotion = numbers.categories.at(0).emotions.at(0);
        QCOMPARE(emotion.id, QStringLiteral("7"));
        QCOMPARE(emotion.title, QStringLiteral("0"));
        QCOMPARE(numbers.categories.at(0).label(), QStringLiteral("未命名分类"));
    }

    void builtInCatalogueLoadsWithTheFavouritesFirst()
    {
        auto controller = makeController();
        QSignalSpy changed(controller.get(), &ChangeNotifier::changed);
        runTask(controller->ensureInitialized());
        QVERIFY(controller->isInitialized());
        QVERIFY(!controller->isLoading());
        QCOMPARE(controller->notice(), std::nullopt);
        const QStringList shown = labels(controller->catalog());
        QCOMPARE(shown.first(), QStringLiteral("收藏"));
        // The favourites category is there even when empty, so a second category is the least that
        // shows the built-in catalogue was loaded.
        QVERIFY(shown.size() >= 2);
        QVERIFY(controller->catalog().categories.at(0).emotions.isEmpty());
        QCOMPARE(changed.size(), 2);
    }

    void customFileFollowsTheSettings()
    {
        ManualClock clock;
        InMemoryPreferencesStore preferences;
        ReplyPageLocatorCacheService cache(
            std::make_unique<ReplyPageLocatorCacheStore>(preferences), clock,
            ReplyPageLocatorCacheService::defaultSaveDelay);
        ApiConfig api(ForumEndpoints::production());
        // The settings and what they are built on are declared before the controller, so they are
        // still alive when it is destroyed.
        AppSettingsViewModel settings(cache, api, preferences);
        auto controller = makeController();

        // A missing file: the built-in catalogue, a notice, and the path kept.
        const QString missing = m_dir->filePath(QStringLiteral("custom.json"));
        // The path is stored with quotes and blanks around it, yet the controller must report the
        // bare path.
        runTask(
            settings.updateCustomEmotionConfigFilePath(QStringLiteral(" \"%1\" ").arg(missing)));
        runTask(controller->bindSettingsViewModel(settings));
        QCOMPARE(controller->customConfigPath(), missing);
        QCOMPARE(controller->notice(),
                 QStringLiteral("自定义表情配置读取失败，已回退到内置配置。未找到表情配置文件：") +
                     missing);
        QVERIFY(labels(controller->catalog()).size() >= 2);

        // The same path again loads nothing.
        QSignalSpy changed(controller.get(), &ChangeNotifier::changed);
        runTask(controller->bindSettingsViewModel(settings));
        QCOMPARE(changed.size(), 0);

        // A usable file replaces it; its own "收藏" is renamed.
        const QString mine = writeFile(QStringLiteral("mine.json"),
                                       "{\"categories\": [{\"category\": \" 收藏 \", \"emotions\": "
                                       "[{\"url\": \"http://e/1.png\"}]}]}");
        runTask(settings.updateCustomEmotionConfigFilePath(mine));
        // Binding again makes the controller compare the settings' path with its own; this time
        // they differ, so it loads.
        runTask(controller->bindSettingsViewModel(settings));
        // " 收藏 " matches the favourites label once trimmed, so the file's category gets the suffix
        // and the two stay distinguishable. The notice left by the missing file is cleared by this
        // successful load.
        QCOMPARE(labels(controller->catalog()),
                 (QStringList{QStringLiteral("收藏"), QStringLiteral("收藏（配置）")}));
        QCOMPARE(controller->notice(), std::nullopt);
    }

    void favouritesAreAddedAndStored()
    {
        auto controller = makeController();
        try {
            runTask(controller->addFavoriteImageUrl(QStringLiteral("ftp://x/a.png")));
            QFAIL("accepted");
        } catch (const std::invalid_argument& failure) {
            QCOMPARE(QString::fromUtf8(failure.what()),
                     QStringLiteral("只支持 http/https 图片地址。"));
        }
        // The address is refused before anything is written, so the store's file does not exist
        // yet.
        QVERIFY(!QFile::exists(m_favorites->filePath()));

        // Without a scheme the address becomes https, the host is lowercased and the default port
        // 443 is dropped. The escape `%20` stays in the address but is decoded for the title,
        // giving "cat smile.gif".
        runTask(
            controller->addFavoriteImageUrl(QStringLiteral("//IMG.example:443/cat%20smile.gif")));
        // Port 80 is the default for http and is dropped too. The path `/` has no file name to use
        // as a title, so the generic one is taken.
        runTask(controller->addFavoriteImageUrl(QStringLiteral("http://img.example:80/")));
        const ComposerEmotionCategory& favourites = controller->catalog().categories.at(0);
        QCOMPARE(favourites.emotions.size(), 2);
        // Newest first: the address added last stands at index 0.
        QCOMPARE(favourites.emotions.at(0).url, QStringLiteral("http://img.example/"));
        QCOMPARE(favourites.emotions.at(0).title, QStringLiteral("收藏表情"));
        QCOMPARE(favourites.emotions.at(1).url,
                 QStringLiteral("https://img.example/cat%20smile.gif"));
        QCOMPARE(favourites.emotions.at(1).title, QStringLiteral("cat smile.gif"));
        // The clock's 1700000000123 ms appear as microseconds, 1700000000123000, followed by a
        // counter that starts at 001.
        QCOMPARE(favourites.emotions.at(1).id, QStringLiteral("fav_1700000000123000_001"));
        QVERIFY(controller->hasFavoriteRecords());

        // Another controller reads them back from the file.
        auto again = makeController();
        runTask(again->ensureInitialized());
        QCOMPARE(again->catalog().categories.at(0), favourites);
    }

    void onlyTheLatestLoadApplies()
    {
        HeldTexts held;
        auto controller = makeHeldController(held);
        QCoro::Task<> first = controller->ensureInitialized();
        QCoro::Task<> second = controller->reload();
        // Both loads must have asked for their text before one is answered; otherwise the indexes
        // 0 and 1 would not surely belong to `first` and `second`.
        QTRY_COMPARE(held.waiting(), 2);
        QVERIFY(controller->isLoading());

        held.answer(0, catalogNamed(QStringLiteral("first")));
        runTask(std::move(first));
        // The older load has ended, but its text is discarded and the loading state still belongs
        // to the newer one.
        QVERIFY(controller->isLoading());
        QVERIFY(controller->catalog().categories.isEmpty());

        held.answer(1, catalogNamed(QStringLiteral("second")));
        runTask(std::move(second));
        QVERIFY(!controller->isLoading());
        QCOMPARE(labels(controller->catalog()),
                 (QStringList{QStringLiteral("收藏"), QStringLiteral("second")}));
    }

    void aNewCustomPathWinsOverAnOlderLoad()
    {
        HeldTexts held;
        auto controller = makeHeldController(held);
        QCoro::Task<> old = controller->ensureInitialized();
        QTRY_COMPARE(held.waiting(), 1);

        const QString mine =
            writeFile(QStringLiteral("mine.json"), catalogNamed(QStringLiteral("mine")));
        runTask(controller->updateCustomConfigFilePath(QStringLiteral(" \"%1\" ").arg(mine)));
        QCOMPARE(controller->customConfigPath(), mine);
        // The loading state follows the latest load, so it is already off although the built-in
        // text is still held back.
        QVERIFY(!controller->isLoading());

        // The built-in load started before ends now: it is dropped.
        QSignalSpy changed(controller.get(), &ChangeNotifier::changed);
        held.answer(0, catalogNamed(QStringLiteral("built-in")));
        runTask(std::move(old));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(labels(controller->catalog()),
                 (QStringList{QStringLiteral("收藏"), QStringLiteral("mine")}));

        // A file that cannot be used changes nothing and reaches the caller.
        const QString broken = writeFile(QStringLiteral("broken.json"), "[]");
        try {
            // Unlike binding the settings, which falls back to the built-in catalogue with a
            // notice, choosing a file directly throws and keeps the earlier path.
            runTask(controller->updateCustomConfigFilePath(broken));
            QFAIL("accepted");
        } catch (const ComposerEmotionCatalogException& failure) {
            QCOMPARE(failure.message(), QStringLiteral("表情配置根节点必须是对象。"));
        }
        QCOMPARE(controller->customConfigPath(), mine);
    }

    // Two files chosen one after the other: the second is kept even when the first one's read
    // ends last.
    void theLastChosenPathWins()
    {
        HeldTexts held;
        // Here the second loader is held, the one for custom files. The built-in load can finish
        // first and adds nothing to the waiting list.
        auto controller = std::make_unique<ComposerEmotionCatalogController>(
            ComposerEmotionCatalogController::TextLoader(), held.loader(), m_favorites);
        runTask(controller->ensureInitialized());
        // The text comes from the held loader, not from the file; `{}` has no `categories` list
        // and could not be loaded itself.
        const QString first = writeFile(QStringLiteral("first.json"), "{}");
        const QString second = writeFile(QStringLiteral("second.json"), "{}");
        QCoro::Task<> choosingFirst = controller->updateCustomConfigFilePath(first);
        QCoro::Task<> choosingSecond = controller->updateCustomConfigFilePath(second);
        QTRY_COMPARE(held.waiting(), 2);
        // Answered in reverse: the second choice is applied first, then the first choice's late
        // text must not replace it.
        held.answer(1, catalogNamed(QStringLiteral("second")));
        runTask(std::move(choosingSecond));
        held.answer(0, catalogNamed(QStringLiteral("first")));
        runTask(std::move(choosingFirst));
        QCOMPARE(controller->customConfigPath(), second);
        QCOMPARE(labels(controller->catalog()),
                 (QStringList{QStringLiteral("收藏"), QStringLiteral("second")}));
    }

    void disposedControllerDropsAHeldLoad()
    {
        HeldTexts held;
        auto controller = makeHeldController(held);
        QCoro::Task<> load = controller->ensureInitialized();
        QTRY_COMPARE(held.waiting(), 1);
        controller->dispose();
        // Created after `dispose`, so it records just what the late answer causes. The controller
        // object still exists and the task still runs to its end, but without a signal or a
        // catalogue.
        QSignalSpy changed(controller.get(), &ChangeNotifier::changed);
        held.answer(0, catalogNamed(QStringLiteral("late")));
        runTask(std::move(load));
        QCOMPARE(changed.size(), 0);
        QVERIFY(controller->catalog().categories.isEmpty());
    }

    void favouritesAreDeleted()
    {
        auto controller = makeController();
        runTask(controller->addFavoriteImageUrl(QStringLiteral("https://e.example/1.png")));
        runTask(controller->addFavoriteImageUrl(QStringLiteral("https://e.example/2.png")));
        // Index 0 holds the newest favourite, `2.png`, so `1.png` must remain after the deletion.
        const QString newest = *controller->catalog().categories.at(0).emotions.at(0).id;
        QSignalSpy changed(controller.get(), &ChangeNotifier::changed);
        runTask(controller->deleteFavoriteEmotionRecords({newest}));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(controller->catalog().categories.at(0).emotions.size(), 1);
        QCOMPARE(controller->catalog().categories.at(0).emotions.at(0).url,
                 QStringLiteral("https://e.example/1.png"));
        QVERIFY(controller->hasFavoriteRecords());
    }

    void clearingTheCacheLoadsPicturesAgain()
    {
        FakeForumFixture forum;
        QVERIFY(forum.start());
        const FakeEmotionRoutes routes =
            registerFakeEmotionRoutes(forum.server(), forum.endpoints());
        QTemporaryDir cacheDir;
        ComposerEmotionCacheManager cache(forum.endpoints(), cacheDir.path());
        const QString url = routes.pictureUrl(QStringLiteral("smile.png")).toString();
        // Lists the same picture twice, the second time with blanks around its address.
        const QString catalog =
            QStringLiteral(R"({"categories":[{"emotions":[{"url":"%1"},{"url":" %1 "}]}]})")
                .arg(url);
        // The controller gets a plain pointer to the cache, which is declared earlier and so
        // outlives it.
        auto controller = std::make_unique<ComposerEmotionCatalogController>(
            [catalog](QString) -> QCoro::Task<QByteArray> { co_return catalog.toUtf8(); },
            ComposerEmotionCatalogController::TextLoader(), m_favorites, nullptr, &cache);
        runTask(controller->ensureInitialized());
        // The number in the key counts cache clearings: 0 before the first, 1 after it.
        QCOMPARE(controller->cacheKeyFor(url), QStringLiteral("emotion:0:") + url);

        // Asks for the key on every call, so a load after clearing uses the new one.
        const auto load = [&] {
            return runTask(cache.cachedLoader().load(
                QUrl(url), cache.cachedOptions(controller->cacheKeyFor(url))));
        };
        const auto requests = [&] {
            return forum.server().findRequests(routes.pictureHost).size();
        };
        QVERIFY(!load().isBroken());
        QCOMPARE(requests(), 1);
        // The second load is answered from the cache, so the server's count stays at 1.
        QVERIFY(!load().isBroken());
        QCOMPARE(requests(), 1);
        // Retries while events are processed, since the picture may reach the store after the load
        // has returned. Clearing should start from a store that really holds something.
        QTRY_COMPARE(cache.storedObjectCount(), 1);

        QSignalSpy changed(controller.get(), &ChangeNotifier::changed);
        runTask(controller->clearCache());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(controller->cacheKeyFor(url), QStringLiteral("emotion:1:") + url);
        QCOMPARE(cache.storedObjectCount(), 0);
        // With the store empty and the key changed, the picture has to be fetched again: the count
        // goes from 1 to 2.
        QVERIFY(!load().isBroken());
        QCOMPARE(requests(), 2);
    }

    void builtInPicturesAreThere()
    {
        auto controller = makeController();
        runTask(controller->ensureInitialized());
        int pictures = 0;
        for (const ComposerEmotionCategory& category : controller->catalog().categories) {
            for (const ComposerEmotion& emotion : category.emotions) {
                // The favourites store is new and empty, so the pictures met here are built-in
                // ones and must lie under the resource prefix `:/`.
                QVERIFY2(emotion.url.startsWith(QLatin1String(":/")), qPrintable(emotion.url));
                const QImage image(emotion.url);
                QVERIFY2(!image.isNull(), qPrintable(emotion.url));
                QCOMPARE(image.size(), QSize(64, 64));
                ++pictures;
            }
        }
        // Without this check an empty catalogue would pass, as the loops would never run a
        // comparison.
        QVERIFY(pictures > 0);
    }
};

// Runs with a core application, which gives the tasks and the `QTRY_` checks an event loop;
// `QImage` needs no GUI application.
QTEST_GUILESS_MAIN(TestComposerEmotionCatalogController)
#include "test_composer_emotion_catalog_controller.moc"
