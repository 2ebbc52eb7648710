/*
 * Drives the vote editor through its controls, first as a bare panel and then inside the sheet
 * that returns its outcome as a task. Controls are found by object names that carry the option
 * index or, for the limit, the option count and the current limit, so names change along with the
 * draft. Picking and cropping are replaced by coroutines that answer at once with fixed values.
 * Checks then read the widgets, the panel's draft and the confirmed vote.
 */
#include "support/task_runner.h"
#include "widgets/common/outlined_text_field.h"
#include "widgets/common/segmented_button.h"
#include "widgets/common/sheet_host.h"
#include "widgets/vote/vote_compose_panel.h"
#include "widgets/vote/vote_compose_panel_sheet.h"
#include "widgets/vote/vote_picture_tile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The name is captured by the returned callable, not kept in the coroutine's frame, so the
// callable has to outlive a running call; this one finishes without suspending.
VoteComposePanelDraft::PickCallback pickNamed(const QString& name)
{
    return [name]() -> QCoro::Task<std::optional<PickedComposerImage>> {
        co_return PickedComposerImage{u"/pictures/"_s + name, name, 10};
    };
}

// The path is replaced and the picked name extended, so "dog.png" comes out as
// "dog.png-square.png". That lets a test tell a cropped picture from one that was only picked.
VoteComposePanelDraft::CropCallback cropTo(const QString& path)
{
    return [path](PickedComposerImage picked) -> QCoro::Task<std::optional<PickedComposerImage>> {
        co_return PickedComposerImage{path, picked.name + u"-square.png"_s, 3};
    };
}

void type(QWidget* root, const QString& field, const QString& text)
{
    auto* edit = root->findChild<OutlinedTextField*>(field);
    // A missing field fails with its name and leaves the helper before the null pointer is used.
    QVERIFY2(edit, qPrintable(field));
    // Typed as one key press carrying the text: key clicks take ASCII only.
    QTest::sendKeyEvent(QTest::Press, edit->lineEdit(), Qt::Key_unknown, text, Qt::NoModifier);
}

// Finds a push button unless told otherwise. Other kinds need their type named, because findChild
// gives null when the name matches but the class does not.
template <typename T = QPushButton>
T* find(QWidget* root, const QString& name)
{
    return root->findChild<T*>(name);
}

} // namespace

class TestVoteComposePanel final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Sheets then open and close without the tests having to wait for their motion.
    void initTestCase() { SheetHost::setAnimationsEnabled(false); }

    void aNewPollIsTypedAndConfirmed()
    {
        VoteComposePanel panel(std::nullopt, pickNamed(u"a.png"_s), cropTo(u"/c/a.png"_s), false);
        panel.resize(700, 900);
        panel.show();
        auto* confirm = find(&panel, u"vote_panel_confirm_button"_s);
        QCOMPARE(confirm->text(), u"确认添加投票"_s);
        QVERIFY(!confirm->isEnabled());
        QVERIFY(!find(&panel, u"vote_panel_remove_vote_button"_s)->isVisible());
        // A new poll starts with two options. That leaves single choice as the only limit, so the
        // dropdown exists but is hidden, and neither option can be removed.
        QVERIFY(!panel.findChild<QComboBox*>()->isVisible());
        QVERIFY(!find<QWidget>(&panel, u"vote_panel_remove_option_0_button"_s)->isVisible());

        type(&panel, u"vote_panel_title_field"_s, u"周末去哪"_s);
        type(&panel, u"vote_panel_option_0_field"_s, u"爬山"_s);
        type(&panel, u"vote_panel_option_1_field"_s, u"看海"_s);
        QTest::mouseClick(find(&panel, u"vote_panel_add_option_button"_s), Qt::LeftButton);
        type(&panel, u"vote_panel_option_2_field"_s, u"宅家"_s);

        // Three options: the limit offers single choice and up to two.
        auto* limit = find<QComboBox>(&panel, u"vote_panel_limit_dropdown_3_1"_s);
        QVERIFY(limit && limit->isVisible());
        QCOMPARE(limit->count(), 2);
        QCOMPARE(limit->itemText(0), u"单选"_s);
        QCOMPARE(limit->itemText(1), u"最多 2 项"_s);
        // The signal is emitted directly because setting the index from code does not raise
        // activated. Index 1 means up to two choices, and the same dropdown is then renamed from
        // 3_1 to 3_2.
        Q_EMIT limit->activated(1);
        QCOMPARE(limit->objectName(), u"vote_panel_limit_dropdown_3_2"_s);

        // Removing an option clamps the limit back and hides the choice; the texts follow.
        QTest::mouseClick(find<QWidget>(&panel, u"vote_panel_remove_option_1_button"_s),
                          Qt::LeftButton);
        QVERIFY(!limit->isVisible());
        QCOMPARE(panel.draft().activeDraft().userOptionLimit, 1);
        QTRY_COMPARE(
            find<OutlinedTextField>(&panel, u"vote_panel_option_1_field"_s)->lineEdit()->text(),
            u"宅家"_s);
        QTest::mouseClick(find(&panel, u"vote_panel_add_option_button"_s), Qt::LeftButton);
        QTRY_VERIFY(find<OutlinedTextField>(&panel, u"vote_panel_option_2_field"_s));
        type(&panel, u"vote_panel_option_2_field"_s, u"看海"_s);
        // The limit went back to 1 with the removal and stays there when a third option returns,
        // so the dropdown is looked up under 3_1 again and set once more.
        Q_EMIT find<QComboBox>(&panel, u"vote_panel_limit_dropdown_3_1"_s)->activated(1);

        QTest::mouseClick(find<QWidget>(&panel, u"vote_panel_deadline_switch"_s), Qt::LeftButton);
        // Switching the deadline on starts it at one day.
        QCOMPARE(panel.draft().activeDraft().deadlineDays, std::optional(1));

        QSignalSpy confirmed(&panel, &VoteComposePanel::confirmed);
        QVERIFY(confirm->isEnabled());
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(confirmed.size(), 1);
        const auto vote = confirmed.at(0).at(0).value<PelorandVoteEmbedData>();
        QCOMPARE(vote.title, u"周末去哪"_s);
        QCOMPARE(vote.options.size(), 3);
        QCOMPARE(vote.userOptionLimit, 2);
        QCOMPARE(vote.deadlineDays, std::optional(1));
    }

    void pictureOptionsArePickedAndShown()
    {
        PelorandVoteEmbedData current;
        current.type = PelorandVoteType::image;
        current.title = u"二选一"_s;
        // The first option has a picture and the second only text, so the second shows the empty
        // preview and the button for a first pick.
        current.options = {{u"猫"_s, u"https://img.vizu.test/cat.png"_s, u"cat"_s}, {u"狗"_s}};
        VoteComposePanel panel(current, pickNamed(u"dog.png"_s), cropTo(u"/c/dog.png"_s), true);
        panel.resize(700, 900);
        panel.show();
        QCOMPARE(find<SegmentedButton>(&panel, u"vote_panel_type_segmented"_s)->selectedIndex(), 1);
        QCOMPARE(find(&panel, u"vote_panel_confirm_button"_s)->text(), u"更新投票"_s);
        QVERIFY(find(&panel, u"vote_panel_remove_vote_button"_s)->isVisible());
        QVERIFY(!find(&panel, u"vote_panel_add_option_button"_s)->isVisible());
        auto* secondPick = find(&panel, u"vote_panel_option_1_pick_image_button"_s);
        QCOMPARE(secondPick->text(), u"选择图片"_s);
        QVERIFY(!find(&panel, u"vote_panel_option_1_remove_image_button"_s)->isVisible());
        QCOMPARE(find<VotePictureTile>(&panel, u"vote_panel_option_1_preview"_s)->state(),
                 VotePictureTile::State::empty);

        QTest::mouseClick(secondPick, Qt::LeftButton);
        // The preview must show the path from the crop step, not "/pictures/dog.png" from the
        // pick, which proves that the picture went through both. It is polled because both steps
        // are coroutines.
        QTRY_COMPARE(find<VotePictureTile>(&panel, u"vote_panel_option_1_preview"_s)->source(),
                     u"/c/dog.png"_s);
        QCOMPARE(find(&panel, u"vote_panel_option_1_pick_image_button"_s)->text(), u"更换图片"_s);
        QCOMPARE(panel.draft().imageDraft().options.at(1).imageLabel,
                 std::optional(u"dog.png-square.png"_s));
        QVERIFY(find(&panel, u"vote_panel_confirm_button"_s)->isEnabled());

        // The normal kind shows the texts without pictures; back again, the pictures return.
        Q_EMIT find<SegmentedButton>(&panel, u"vote_panel_type_segmented"_s)->segmentChosen(0);
        // The picture button may be either gone or merely hidden while the normal kind is shown;
        // both are accepted.
        QVERIFY(!find(&panel, u"vote_panel_option_0_pick_image_button"_s) ||
                !find(&panel, u"vote_panel_option_0_pick_image_button"_s)->isVisible());
        QCOMPARE(
            find<OutlinedTextField>(&panel, u"vote_panel_option_1_field"_s)->lineEdit()->text(),
            u"狗"_s);
        Q_EMIT find<SegmentedButton>(&panel, u"vote_panel_type_segmented"_s)->segmentChosen(1);
        QTRY_COMPARE(find<VotePictureTile>(&panel, u"vote_panel_option_1_preview"_s)->source(),
                     u"/c/dog.png"_s);
    }

    void theSheetAnswersRemoveOrNothing()
    {
        QWidget window;
        window.resize(1280, 900);
        window.show();
        PelorandVoteEmbedData current;
        current.title = u"T"_s;
        current.options = {{u"a"_s}, {u"b"_s}};
        auto crop = [](QWidget*,
                       PickedComposerImage) -> QCoro::Task<std::optional<PickedComposerImage>> {
            co_return std::nullopt;
        };

        // The call returns while the sheet is still open. The task is kept and run to its end only
        // after a button has been clicked, since nothing else here would finish it.
        auto removing = showVoteComposePanelSheet(&window, current, crop, pickNamed(u"x"_s));
        QPushButton* remove = nullptr;
        // The lookup is repeated on every try and stores its result, so the pointer is set as soon
        // as the sheet has built the button.
        QTRY_VERIFY((remove = window.findChild<QPushButton*>(u"vote_panel_remove_vote_button"_s)));
        QVERIFY(window.findChild<QWidget*>(u"vote_panel_scrollable"_s));
        QTest::mouseClick(remove, Qt::LeftButton);
        const auto removed = runTask(std::move(removing));
        QVERIFY(removed);
        QCOMPARE(removed->action, VoteComposePanelAction::remove);
        // The first panel must be gone before the second sheet opens, or the lookups by name could
        // find the old one.
        QTRY_VERIFY(!window.findChild<QWidget*>(u"vote_compose_panel"_s));

        auto closing = showVoteComposePanelSheet(&window, std::nullopt, crop, pickNamed(u"x"_s));
        QAbstractButton* close = nullptr;
        QTRY_VERIFY((close = window.findChild<QAbstractButton*>(u"vote_panel_close_button"_s)));
        QVERIFY(!window.findChild<QPushButton*>(u"vote_panel_remove_vote_button"_s)->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        // Closing gives an empty result, which keeps it apart from removal, where a result with
        // the remove action comes back.
        QVERIFY(!runTask(std::move(closing)));
    }
};

QTEST_MAIN(TestVoteComposePanel)
#include "test_vote_compose_panel.moc"
