/*
 * Drives the link editor dialog as a user would, with clicks and keys on a shown window, and
 * checks the answer its task yields. Apart from the test of the answer hook, each test follows one
 * path: start the task, wait with openDialog until the dialog is on screen, act on widgets found
 * by object name, then run the task to its end and compare the optional result. The window is
 * shared state: init makes a new one for each row, and cleanup deletes it and empties the static
 * hook, so that a row cannot affect the next.
 */
#include "support/task_runner.h"
#include "support/try_hang_guard.h"
#include "widgets/common/outlined_text_field.h"
#include "widgets/common/segmented_button.h"
#include "widgets/composer/toolbar/composer_link_editor_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

using Answer = std::optional<ComposerLinkEditorResult>;
using Types = QList<ComposerLinkNodeType>;

// Lets the enum be the type of a data column, since addColumn and QFETCH identify values by
// metatype.
Q_DECLARE_METATYPE(ComposerLinkNodeType)

namespace {

constexpr auto kLink = ComposerLinkNodeType::link;
constexpr auto kCard = ComposerLinkNodeType::cardLink;

// Runs the event loop until the dialog exists under the window and is visible, because starting
// the task need not have shown it yet. The lambda stores the last pointer it found, even for a
// hidden dialog, so the result is chosen by the wait and not by that pointer. Gives null when the
// time is up; callers check it before use.
ComposerLinkEditorDialog* openDialog(QWidget& window)
{
    ComposerLinkEditorDialog* dialog = nullptr;
    const auto found = [&] {
        dialog = window.findChild<ComposerLinkEditorDialog*>();
        return dialog && dialog->isVisible();
    };
    return QTest::qWaitFor(found, kTryHangGuardMs) ? dialog : nullptr;
}

// Looks up by name and type together, so a widget of that name but another type also gives null. T
// defaults to QWidget for callers that just click the widget or ask whether it exists.
template <typename T = QWidget>
T* child(QWidget* dialog, const QString& name)
{
    return dialog->findChild<T*>(name);
}

// The object name belongs to the outlined field, not to the line edit inside it, so the editable
// part takes a second step to reach.
QLineEdit* edit(QWidget* dialog, const QString& field)
{
    auto* outlined = child<OutlinedTextField>(dialog, field);
    return outlined ? outlined->lineEdit() : nullptr;
}

} // namespace

class TestComposerLinkEditorDialog final : public QObject {
    Q_OBJECT

private:
    QWidget* m_window = nullptr;

private Q_SLOTS:
    void init()
    {
        // Held by a plain pointer and without a parent, because one test row deletes the window
        // midway.
        m_window = new QWidget;
        m_window->resize(900, 700);
        m_window->show();
        // Later checks rely on visibility and keyboard focus, which need the window to be on
        // screen first.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanup()
    {
        // Deleting null does nothing, so this also holds after a test that has deleted the window
        // and set the pointer to null. A dialog still under the window goes with it.
        delete m_window;
        m_window = nullptr;
        // The hook is static and would outlive the test that set it, along with references to that
        // test's locals. Qt runs cleanup after a failed row too, so the hook is emptied in that
        // case as well.
        ComposerLinkEditorDialog::setAnswerHook({});
    }

    // Each row pairs the type asked for and the types allowed with the type that must end up
    // selected. The label and hint of the text field are expected to match the selected type, not
    // the one asked for.
    void opensWithTheCallersTexts_data()
    {
        QTest::addColumn<ComposerLinkNodeType>("initialType");
        QTest::addColumn<Types>("allowed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<ComposerLinkNodeType>("selected");
        QTest::addColumn<QString>("textLabel");
        QTest::addColumn<QString>("textHint");
        QTest::newRow("toolbar, text link") << kLink << Types{kLink, kCard} << u"插入链接"_s
                                            << kLink << u"显示文本"_s << u"请输入链接文本"_s;
        QTest::newRow("toolbar, card link") << kCard << Types{kLink, kCard} << u"插入链接"_s
                                            << kCard << u"链接标题"_s << u"请输入链接标题"_s;
        QTest::newRow("card link card") << kCard << Types{kCard} << u"编辑卡片链接"_s << kCard
                                        << u"链接标题"_s << u"请输入链接标题"_s;
        // The type asked for is missing from the list, so the selection falls to the one that is
        // allowed: cardLink asked with {link} selects link, and the labels are those of a text
        // link.
        QTest::newRow("card asked, only text links allowed")
            << kCard << Types{kLink} << u"插入链接"_s << kLink << u"显示文本"_s
            << u"请输入链接文本"_s;
        // Shows that the selection goes by value and not by position: link stands second here and
        // is still the one selected.
        QTest::newRow("allowed in the other order")
            << kLink << Types{kCard, kLink} << u"插入链接"_s << kLink << u"显示文本"_s
            << u"请输入链接文本"_s;
    }
    // Checks what the dialog shows, then confirms without editing, so the caller's own texts must
    // come back together with the selected type.
    void opensWithTheCallersTexts()
    {
        QFETCH(ComposerLinkNodeType, initialType);
        QFETCH(Types, allowed);
        QFETCH(QString, title);
        QFETCH(ComposerLinkNodeType, selected);
        QFETCH(QString, textLabel);
        QFETCH(QString, textHint);
        // The address comes before the text in this call, while ComposerLinkEditorResult takes the
        // text first. Both are QStrings, so swapping them would compile.
        auto task = showComposerLinkEditorDialog(m_window, u"https://a.test/x"_s, u"标题"_s,
                                                 initialType, {allowed, title});
        ComposerLinkEditorDialog* dialog = openDialog(*m_window);
        QVERIFY(dialog);

        QCOMPARE(child<QLabel>(dialog, u"composer-link-title"_s)->text(), title);
        QCOMPARE(dialog->selectedType(), selected);
        auto* textField = child<OutlinedTextField>(dialog, u"composer-link-text-field"_s);
        QCOMPARE(textField->label(), textLabel);
        QCOMPARE(textField->lineEdit()->placeholderText(), textHint);
        QCOMPARE(textField->lineEdit()->text(), u"标题"_s);
        auto* hrefField = child<OutlinedTextField>(dialog, u"composer-link-href-field"_s);
        QCOMPARE(hrefField->label(), u"链接地址"_s);
        QCOMPARE(hrefField->lineEdit()->text(), u"https://a.test/x"_s);
        QVERIFY(hrefField->lineEdit()->placeholderText().startsWith(u"https://"_s));

        auto* choice = child<SegmentedButton>(dialog, u"composer-link-type-segmented"_s);
        // The choice of type exists just when there is something to choose. With {kCard} both the
        // segmented button and its caption must be missing from the dialog, not merely hidden,
        // hence the comparison with null.
        QCOMPARE(choice != nullptr, allowed.size() > 1);
        QCOMPARE(child(dialog, u"composer-link-type-caption"_s) != nullptr, allowed.size() > 1);
        if (choice) {
            QVERIFY(choice->isVisible());
            QVERIFY(choice->width() >= 240);
            QCOMPARE(choice->count(), allowed.size());
            for (int i = 0; i < choice->count(); ++i) {
                // Segments stand in the order of the caller's list, so {kCard, kLink} must put the
                // card first. Name, text and checked state are all worked out from the same index.
                const bool card = allowed[i] == kCard;
                QCOMPARE(choice->segment(i)->objectName(),
                         card ? u"composer-link-type-card-link"_s : u"composer-link-type-link"_s);
                QCOMPARE(choice->segment(i)->text(), card ? u"卡片链接"_s : u"文字链接"_s);
                QCOMPARE(choice->segment(i)->isChecked(), allowed[i] == selected);
            }
        }
        QTest::mouseClick(child(dialog, u"composer-link-confirm-button"_s), Qt::LeftButton);
        // The answer carries the selected type: the row that asks for a card where text links
        // alone are allowed must get link back.
        QCOMPARE(runTask(std::move(task)),
                 Answer(ComposerLinkEditorResult{u"标题"_s, u"https://a.test/x"_s, selected}));
    }

    // The answer column serves twice. If it holds a result, the confirm button must be enabled and
    // give exactly that result; if it is empty, the button must stay disabled.
    void confirmNeedsBothTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("href");
        QTest::addColumn<Answer>("answer"); // none: "确定" stays disabled
        QTest::newRow("both") << u"首页"_s << u"https://a.test"_s
                              << Answer(ComposerLinkEditorResult{u"首页"_s, u"https://a.test"_s,
                                                                 kLink});
        QTest::newRow("blanks around both, trimmed; no scheme reads as https")
            << u"  首页 \t"_s << u" a.test/p "_s
            << Answer(ComposerLinkEditorResult{u"首页"_s, u"https://a.test/p"_s, kLink});
        QTest::newRow("host and port")
            << u"x"_s << u"a.test:8080/p"_s
            << Answer(ComposerLinkEditorResult{u"x"_s, u"https://a.test:8080/p"_s, kLink});
        // The two slashes are already there, so just "https:" is put before them and they are not
        // doubled.
        QTest::newRow("address without a scheme")
            << u"x"_s << u"//a.test/p"_s
            << Answer(ComposerLinkEditorResult{u"x"_s, u"https://a.test/p"_s, kLink});
        // A single leading slash marks a path, which is handed back unchanged, unlike the two
        // slashes of the row above.
        QTest::newRow("path on the forum's site")
            << u"x"_s << u"/t/1"_s << Answer(ComposerLinkEditorResult{u"x"_s, u"/t/1"_s, kLink});
        QTest::newRow("mailto") << u"x"_s << u"mailto:a@b.test"_s
                                << Answer(ComposerLinkEditorResult{u"x"_s, u"mailto:a@b.test"_s,
                                                                   kLink});
        // The scheme is recognised whatever its case, but the answer keeps the capitals as they
        // were typed.
        QTest::newRow("http in capitals")
            << u"x"_s << u"HTTP://a.test"_s
            << Answer(ComposerLinkEditorResult{u"x"_s, u"HTTP://a.test"_s, kLink});
        QTest::newRow("text of blanks only") << u"   "_s << u"https://a.test"_s << Answer();
        // QChar::isSpace does not count U+FEFF as a space, so ordinary QString trimming would
        // leave it in place. The row asks that it count as blank all the same.
        QTest::newRow("byte-order mark only") << u"\uFEFF"_s << u"https://a.test"_s << Answer();
        QTest::newRow("no address") << u"首页"_s << QString() << Answer();
        QTest::newRow("address of blanks only") << u"首页"_s << u"  "_s << Answer();
    }
    // Fills the text first and the address second, checking after each step that one of them alone
    // does not enable the button. Rows without an answer go on to later edits that must switch the
    // button on and off again.
    void confirmNeedsBothTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, href);
        QFETCH(Answer, answer);
        auto task = showComposerLinkEditorDialog(m_window, QString(), QString(), kLink);
        // The QPointer turns null if the dialog is destroyed, where a plain pointer would dangle.
        QPointer<ComposerLinkEditorDialog> dialog = openDialog(*m_window);
        QVERIFY(dialog);
        auto* confirm = child<QPushButton>(dialog, u"composer-link-confirm-button"_s);
        QVERIFY(!confirm->isEnabled());
        // The whole text goes in as one edit, so the tab in one of the rows ends up in the field.
        // Sent as a key press, it could move the focus instead.
        edit(dialog, u"composer-link-text-field"_s)->insert(text);
        QVERIFY(!confirm->isEnabled());
        QTest::keyClicks(edit(dialog, u"composer-link-href-field"_s), href);
        QCOMPARE(confirm->isEnabled(), answer.has_value());
        // One click serves both kinds of row: on an enabled button it ends the dialog, on a
        // disabled one it must have no effect.
        QTest::mouseClick(confirm, Qt::LeftButton);
        if (answer) {
            QCOMPARE(runTask(std::move(task)), answer);
            return;
        }
        // A disabled "确定" does not close the dialog; emptying a field again disables it.
        QVERIFY(dialog->isVisible());
        // Both fields get a value, whichever of them the row had left blank, so the button must
        // come on. Clearing one of them afterwards must turn it off.
        edit(dialog, u"composer-link-href-field"_s)->setText(u"https://a.test"_s);
        edit(dialog, u"composer-link-text-field"_s)->setText(u"t"_s);
        QVERIFY(confirm->isEnabled());
        edit(dialog, u"composer-link-text-field"_s)->clear();
        QVERIFY(!confirm->isEnabled());
        // The task is still waiting at this point. Cancelling lets it finish, with an empty
        // answer, instead of leaving it pending at the end of the row.
        QTest::mouseClick(child(dialog, u"composer-link-cancel-button"_s), Qt::LeftButton);
        QCOMPARE(runTask(std::move(task)), Answer());
    }

    // The dialog opens with the keyboard in the address; Enter in either field confirms once
    // both texts are there, and does nothing before.
    void opensOnTheAddressAndEnterConfirms_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("confirms");
        // QTest turns a plain char literal into a QString for a QString column, so the field names
        // need no suffix.
        QTest::newRow("address, both given") << "composer-link-href-field" << u"首页"_s << true;
        QTest::newRow("text, both given") << "composer-link-text-field" << u"首页"_s << true;
        QTest::newRow("address, no text") << "composer-link-href-field" << QString() << false;
    }
    // The text comes from the caller and the address is typed, so Enter is the one step left. The
    // last row passes no text, which must make Enter do nothing.
    void opensOnTheAddressAndEnterConfirms()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, confirms);
        auto task = showComposerLinkEditorDialog(m_window, QString(), text, kLink);
        QPointer<ComposerLinkEditorDialog> dialog = openDialog(*m_window);
        QVERIFY(dialog);
        QLineEdit* href = edit(dialog, u"composer-link-href-field"_s);
        // Focus may settle some events after the dialog turns visible, so this retries instead of
        // looking once.
        QTRY_VERIFY(href->hasFocus());
        QTest::keyClicks(href, u"https://a.test"_s);
        // The key is sent straight to the field named by the row, so the text field needs no focus
        // change first.
        QTest::keyClick(edit(dialog, field), Qt::Key_Return);
        if (confirms) {
            QCOMPARE(runTask(std::move(task)),
                     Answer(ComposerLinkEditorResult{text, u"https://a.test"_s, kLink}));
            return;
        }
        QVERIFY(dialog->isVisible());
        // Enter left the task waiting, so it is ended by cancelling.
        QTest::mouseClick(child(dialog, u"composer-link-cancel-button"_s), Qt::LeftButton);
        QCOMPARE(runTask(std::move(task)), Answer());
    }

    // Only http, https and mailto links are published: any other scheme is refused in the
    // dialog, which stays open with its fields until the address is mended.
    void refusedScheme_data()
    {
        QTest::addColumn<QString>("href");
        QTest::newRow("javascript") << u"javascript:alert(document.cookie)"_s;
        // The scheme is compared without regard to case here too, so capitals change nothing about
        // the refusal.
        QTest::newRow("javascript in capitals") << u"JavaScript:alert(1)"_s;
        QTest::newRow("vbscript") << u"vbscript:msgbox(1)"_s;
        QTest::newRow("data") << u"data:text/html,<script>alert(1)</script>"_s;
        QTest::newRow("file") << u"file:///etc/passwd"_s;
    }
    void refusedScheme()
    {
        QFETCH(QString, href);
        auto task = showComposerLinkEditorDialog(m_window, QString(), QString(), kLink);
        QPointer<ComposerLinkEditorDialog> dialog = openDialog(*m_window);
        QVERIFY(dialog);
        auto* error = child<QLabel>(dialog, u"composer-link-href-error"_s);
        // The label exists from the start and is shown or hidden as needed, so the same pointer
        // serves for the whole test.
        QVERIFY(!error->isVisible());
        edit(dialog, u"composer-link-text-field"_s)->insert(u"x"_s);
        edit(dialog, u"composer-link-href-field"_s)->insert(href);
        auto* confirm = child<QPushButton>(dialog, u"composer-link-confirm-button"_s);
        // The scheme plays no part in enabling the button: two texts that are not blank are
        // enough. It is judged when the click comes.
        QVERIFY(confirm->isEnabled());
        QTest::mouseClick(confirm, Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), u"只支持 http、https 或 mailto 链接"_s);
        // Compared with the row's own value: a refused address is neither rewritten nor given
        // another scheme.
        QCOMPARE(edit(dialog, u"composer-link-href-field"_s)->text(), href);

        // Mending the address takes the message away.
        edit(dialog, u"composer-link-href-field"_s)->setText(u"https://a.test"_s);
        // The edit alone must hide the message, before any second attempt to confirm.
        QVERIFY(!error->isVisible());
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(runTask(std::move(task)),
                 Answer(ComposerLinkEditorResult{u"x"_s, u"https://a.test"_s, kLink}));
    }

    // Goes from link to card, taps card again and returns to link, with both fields filled
    // beforehand. The label, hint and selected type follow the segment, while the two entered
    // texts must survive.
    void switchingTheTypeOnlyRelabels()
    {
        auto task = showComposerLinkEditorDialog(m_window, QString(), QString(), kLink);
        ComposerLinkEditorDialog* dialog = openDialog(*m_window);
        QVERIFY(dialog);
        edit(dialog, u"composer-link-text-field"_s)->insert(u"文字"_s);
        edit(dialog, u"composer-link-href-field"_s)->insert(u"a.test"_s);
        auto* card = child<QAbstractButton>(dialog, u"composer-link-type-card-link"_s);
        auto* link = child<QAbstractButton>(dialog, u"composer-link-type-link"_s);

        QTest::mouseClick(card, Qt::LeftButton);
        // The field is relabelled and not replaced; this pointer is used again after the switch
        // back.
        auto* textField = child<OutlinedTextField>(dialog, u"composer-link-text-field"_s);
        QCOMPARE(dialog->selectedType(), kCard);
        QCOMPARE(textField->label(), u"链接标题"_s);
        QCOMPARE(textField->lineEdit()->placeholderText(), u"请输入链接标题"_s);
        QCOMPARE(textField->lineEdit()->text(), u"文字"_s);
        QCOMPARE(edit(dialog, u"composer-link-href-field"_s)->text(), u"a.test"_s);
        QVERIFY(card->isChecked() && !link->isChecked());

        // Tapping the selected segment leaves it selected.
        QTest::mouseClick(card, Qt::LeftButton);
        QVERIFY(card->isChecked() && !link->isChecked());
        QCOMPARE(dialog->selectedType(), kCard);

        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(textField->label(), u"显示文本"_s);
        QTest::mouseClick(child(dialog, u"composer-link-confirm-button"_s), Qt::LeftButton);
        QCOMPARE(runTask(std::move(task)),
                 Answer(ComposerLinkEditorResult{u"文字"_s, u"https://a.test"_s, kLink}));
    }

    // Each value picks a branch of the test below, and "window" is the one that falls to its final
    // else.
    void closingWithoutConfirmGivesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel button") << u"cancel"_s;
        QTest::newRow("escape") << u"escape"_s;
        QTest::newRow("click outside") << u"barrier"_s;
        QTest::newRow("window closed") << u"window"_s;
    }
    // Opens with two usable texts, so confirming would have been possible. The empty answer must
    // therefore come from the way of closing and not from missing input.
    void closingWithoutConfirmGivesNothing()
    {
        QFETCH(QString, how);
        auto task = showComposerLinkEditorDialog(m_window, u"https://a.test"_s, u"首页"_s, kLink);
        QPointer<ComposerLinkEditorDialog> dialog = openDialog(*m_window);
        QVERIFY(dialog);
        QVERIFY(dialog->confirmButton()->isEnabled());
        if (how == u"cancel"_s) {
            QTest::mouseClick(child(dialog, u"composer-link-cancel-button"_s), Qt::LeftButton);
        } else if (how == u"escape"_s) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else if (how == u"barrier"_s) {
            // The dialog widget also covers the area around its card, so a click near its corner,
            // at (5, 5), lands outside the card.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            // Deletes the dialog's parent while the task is still waiting; the task must finish
            // all the same. The pointer is set to null so that cleanup does not delete the window
            // a second time.
            delete m_window;
            m_window = nullptr;
        }
        QCOMPARE(runTask(std::move(task)), Answer());
        // The dialog must be destroyed and not just hidden. That may happen in a later turn of the
        // event loop, hence the retry.
        QTRY_VERIFY(!dialog);
    }

    // With a hook set, the call hands its arguments to the hook and returns what the hook gives,
    // and no dialog is made. Both texts of the reply differ from those passed in, so a call that
    // echoed its arguments would fail.
    void answerHookReplacesTheDialog()
    {
        QString seenHref;
        QString seenText;
        // Starts as the opposite of the type passed below, so the comparison fails if the hook did
        // not run.
        ComposerLinkNodeType seenType = kLink;
        ComposerLinkEditorOptions seenOptions;
        ComposerLinkEditorDialog::setAnswerHook(
            [&](const QString& href, const QString& text, ComposerLinkNodeType type,
                const ComposerLinkEditorOptions& options) -> Answer {
                seenHref = href;
                seenText = text;
                seenType = type;
                seenOptions = options;
                return ComposerLinkEditorResult{u"新标题"_s, u"https://b.test"_s, kCard};
            });
        // The task can go straight into runTask, since there is no dialog to operate between its
        // start and its end.
        const Answer answer = runTask(showComposerLinkEditorDialog(
            m_window, u"https://a.test"_s, u"旧标题"_s, kCard, {{kCard}, u"编辑卡片链接"_s}));
        QCOMPARE(answer, Answer(ComposerLinkEditorResult{u"新标题"_s, u"https://b.test"_s, kCard}));
        QCOMPARE(seenHref, u"https://a.test"_s);
        QCOMPARE(seenText, u"旧标题"_s);
        QCOMPARE(seenType, kCard);
        QCOMPARE(seenOptions.allowedTypes, Types{kCard});
        QCOMPARE(seenOptions.title, u"编辑卡片链接"_s);
        QVERIFY(!m_window->findChild<ComposerLinkEditorDialog*>());
    }
};

QTEST_MAIN(TestComposerLinkEditorDialog)
#include "test_composer_link_editor_dialog.moc"
