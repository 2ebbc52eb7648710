/*
 * Tests the emotion picker on two levels: the rules for the category shown, the grid's columns and
 * the strip's scrolling, and the view model that browses categories and manages favourites. The
 * rule tests pass numbers or a small built catalog and need no controller. The view model test
 * runs on a ComposerEmotionCatalogController whose JSON comes from a lambda and whose favourites
 * are stored under a temporary folder. Favourites are category 0 there, and have to be added
 * through the controller before there is anything to manage.
 */
#include "support/task_runner.h"
#include "userdata/favorite_emotion_store.h"
#include "viewModels/composer/composer_emotion_catalog_controller.h"
#include "viewModels/composer/composer_emotion_picker_rules.h"
#include "viewModels/composer/composer_emotion_picker_view_model.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

// Builds one category per entry of sizes, holding that many emotions: {0, 2, 1} gives an empty
// category, then one of two and one of one. The ids restart at 0 in each category, so they are
// unique only within it.
ComposerEmotionCatalog catalogOf(QList<int> sizes)
{
    ComposerEmotionCatalog catalog;
    for (int size : sizes) {
        ComposerEmotionCategory category;
        for (int i = 0; i < size; ++i) {
            category.emotions.append(
                {QString::number(i), QStringLiteral("t"), QStringLiteral("u")});
        }
        catalog.categories.append(category);
    }
    return catalog;
}

using emotion_picker::ScrollState;

} // namespace

class TestComposerEmotionPickerViewModel final : public QObject {
    Q_OBJECT

private:
    // Declared before m_controller, so it is destroyed after it and the folder outlasts the
    // controller when the test object goes.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ComposerEmotionCatalogController> m_controller;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString root = m_dir->path();
        // The loader ignores its argument and yields two base categories of one emotion each. It
        // captures nothing, so its coroutine does not depend on the lambda object staying alive.
        // The store copies root, which is local to init(), and gets a fixed clock so that no
        // result depends on the time of the run.
        m_controller = std::make_unique<ComposerEmotionCatalogController>(
            [](QString) -> QCoro::Task<QByteArray> {
                co_return QByteArray(
                    R"({"categories":[{"category":"a","emotions":[{"url":"https:\/\/e.example/a.png"}]},{"category":"b","emotions":[{"url":"https:\/\/e.example/b.png"}]}]})");
            },
            ComposerEmotionCatalogController::TextLoader(),
            std::make_shared<FavoriteEmotionStore>([root] { return root; },
                                                   [] {
                                                       return QDateTime::fromMSecsSinceEpoch(
                                                           1'700'000'000'000, QTimeZone::utc());
                                                   }));
    }

    // pickedIndex counts only when picked is true. Otherwise the first category with emotions is
    // shown, or 0 when all are empty. A shown of -1 means the rule returned no index.
    void shownCategory_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<int>("pickedIndex");
        QTest::addColumn<int>("shown");
        QTest::newRow("no categories") << QList<int>{} << true << 3 << -1;
        QTest::newRow("no favourites: first base category")
            << QList<int>{0, 2, 1} << false << 0 << 1;
        QTest::newRow("favourites first") << QList<int>{1, 2} << false << 0 << 0;
        QTest::newRow("all empty") << QList<int>{0, 0} << false << 0 << 0;
        // 5 is past the end of three categories, so it is held at the last index, 2.
        QTest::newRow("picked 5 of 3 after a reload") << QList<int>{0, 1, 1} << true << 5 << 2;
        // A picked category stays shown even when empty; unpicked, the same sizes would give 1.
        QTest::newRow("picked empty favourites") << QList<int>{0, 1} << true << 0 << 0;
    }

    void shownCategory()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(bool, picked);
        QFETCH(int, pickedIndex);
        QFETCH(int, shown);
        QCOMPARE(
            emotion_picker::shownCategoryIndex(catalogOf(sizes), picked, pickedIndex).value_or(-1),
            shown);
    }

    void layoutRules()
    {
        using namespace emotion_picker;
        // The count does not simply grow with the width: 519 gives 5, 520 drops to 4, and 600 is
        // back at 5. Both sides of that step are checked.
        QCOMPARE(gridColumnCount(519), 5);
        QCOMPARE(gridColumnCount(520), 4);
        QCOMPARE(gridColumnCount(400), 4);
        QCOMPARE(gridColumnCount(600), 5);
        QCOMPARE(gridColumnCount(700), 6);
        QCOMPARE(gridColumnCount(250), 3);
        QCOMPARE(gridColumnCount(5000), 6);
        QVERIFY(stripOverflows(10, 600)); // 910 > 600.5
        // Half a unit of slack is allowed: 910 is not greater than 909.5 + 0.5.
        QVERIFY(!stripOverflows(10, 909.5));
        QVERIFY(!stripOverflows(0, 0));

        // Offset, lowest offset, highest offset and viewport width. 310 is the 910 of ten chips
        // less the 600 in view. The pair below says whether the strip can move towards its start
        // and towards its end.
        const ScrollState start{0, 0, 310, 600};
        QCOMPARE(scrollAffordances(start), std::make_pair(false, true));
        QCOMPARE(scrollAffordances(ScrollState{310, 0, 310, 600}), std::make_pair(true, false));
        // A page is 78 % of the width, within 120 … 280, and stays inside the range.
        QCOMPARE(pageScrollTarget(start, false), 280.0);
        QCOMPARE(pageScrollTarget(start, true), std::nullopt);
        // 78 % of 100 is raised to 120, and 100 - 120 = -20 is held at 0.
        QCOMPARE(pageScrollTarget(ScrollState{100, 0, 1000, 100}, true), 0.0);
        // The 0.3 left to the start is too little to count as a move.
        QCOMPARE(pageScrollTarget(ScrollState{0.3, 0, 1000, 100}, true), std::nullopt);
        QCOMPARE(pageScrollTarget(ScrollState{200, 0, 1000, 100}, true), 80.0);
        QCOMPARE(pageScrollTarget(ScrollState{300, 0, 310, 600}, false), 310.0);
        // The wheel takes the larger delta, the vertical one on a tie.
        QCOMPARE(wheelScrollTarget(start, 3, -40), std::nullopt);
        QCOMPARE(wheelScrollTarget(start, 30, 40), 40.0);
        // -50 wins by magnitude, but the offset is already 0, so there is no move; from 100 the
        // same deltas give 50.
        QCOMPARE(wheelScrollTarget(start, -50, 40), std::nullopt);
        QCOMPARE(wheelScrollTarget(start, 0.4, 0.2), std::nullopt);
        QCOMPARE(wheelScrollTarget(ScrollState{100, 0, 310, 600}, -50, 40), 50.0);
        // Keep-visible: chip 9 spans 828 … 910.
        QCOMPARE(keepVisibleTarget(start, 9), 310.0);
        // Chips start every 92 and are 82 wide. Chip 1 starts at 92, left of offset 200, so the
        // strip moves to its start; chip 4 spans 368 … 450, inside 200 … 800, and needs no move.
        QCOMPARE(keepVisibleTarget(ScrollState{200, 0, 310, 600}, 1), 92.0);
        QCOMPARE(keepVisibleTarget(ScrollState{200, 0, 310, 600}, 4), std::nullopt);
    }

    void managesAndDeletesFavourites()
    {
        runTask(m_controller->ensureInitialized());
        ComposerEmotionPickerViewModel picker(*m_controller);
        // Nothing is picked and the favourites are still empty, so the first base category is
        // shown.
        QCOMPARE(picker.shownIndex(), 1);
        QVERIFY(!picker.showsManagementBar());
        for (int i = 0; i < 5; ++i) {
            runTask(m_controller->addFavoriteImageUrl(
                QStringLiteral("https://e.example/%1.png").arg(i)));
        }
        picker.chooseCategory(0);
        QVERIFY(picker.canStartManaging());
        picker.startManaging();
        QVERIFY(picker.isSelectionMode());

        // Select all, then clear it again.
        picker.toggleSelectAll();
        QVERIFY(picker.allSelected());
        QCOMPARE(picker.selectedIds().size(), 5);
        picker.toggleSelectAll();
        QVERIFY(picker.selectedIds().isEmpty());

        // Taps select instead of inserting.
        QSignalSpy chosen(&picker, &ComposerEmotionPickerViewModel::emotionChosen);
        QSignalSpy messages(&picker, &ComposerEmotionPickerViewModel::message);
        const QList<ComposerEmotion> favourites = m_controller->catalog().categories.at(0).emotions;
        picker.tapEmotion(favourites.at(0));
        picker.tapEmotion(favourites.at(1));
        QCOMPARE(chosen.size(), 0);

        // A deletion under way: a second one does nothing.
        QCoro::Task<> deleting = picker.deleteSelected();
        // A QCoro task starts running when it is called, so the flag is set before anything waits
        // for the task.
        QVERIFY(picker.isDeleting());
        QCoro::Task<> again = picker.deleteSelected();
        // Cancelling and selecting all are both ignored while the deletion runs, so the two chosen
        // ids stay.
        picker.cancelManaging();
        picker.toggleSelectAll();
        QCOMPARE(picker.selectedIds().size(), 2);
        runTask(std::move(again));
        runTask(std::move(deleting));
        QVERIFY(!picker.isDeleting());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("已删除 2 条收藏"));
        // Three of the five favourites are left, so managing goes on.
        QVERIFY(picker.isManaging());
        QCOMPARE(m_controller->catalog().categories.at(0).emotions.size(), 3);

        // Leaving the favourites ends the mode; coming back shows "管理" again.
        picker.chooseCategory(1);
        QVERIFY(!picker.isManaging());
        picker.tapEmotion(m_controller->catalog().categories.at(1).emotions.at(0));
        QCOMPARE(chosen.size(), 1);
        picker.chooseCategory(0);
        QVERIFY(picker.canStartManaging());

        // Deleting the last favourites ends the mode and leaves the empty favourites shown.
        picker.startManaging();
        picker.toggleSelectAll();
        runTask(picker.deleteSelected());
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("已删除 3 条收藏"));
        QVERIFY(!picker.isManaging());
        // Category 0 was picked by hand, so it stays shown although it is now empty.
        QCOMPARE(picker.shownIndex(), 0);
        QVERIFY(picker.shownCategory()->emotions.isEmpty());
        QVERIFY(!picker.showsManagementBar());
    }
};

// A QCoreApplication is enough here, so the test needs no display.
QTEST_GUILESS_MAIN(TestComposerEmotionPickerViewModel)
#include "test_composer_emotion_picker_view_model.moc"
