/*
 * Drives the thread composer page from opening to leaving, against a fake forum whose kept threads
 * the tests read back. A typical test opens a route, types through input method events, presses
 * the publish button, waits until the forum's list of threads or its edit count changes, and then
 * checks the stored thread, the window's snack bar and the current location. Modal questions are
 * answered by hooks set beforehand, and slow answers are held behind gates so that a state in
 * between can be seen. Hooks, gates and kept threads must therefore be in place before the click
 * or route that uses them.
 */
#include "auth/current_user_identity_resolver.h"
#include "pages/composer/create_thread_page.h"
#include "pages/composer/publish_floating_button.h"
#include "pages/thread/thread_page.h"
#include "pages/thread/thread_page_actions.h"
#include "platform/in_memory_secure_store.h"
#include "services/composer/video_upload_config_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_composed_threads.h"
#include "support/fake_composer_routes.h"
#include "support/fake_video_upload_routes.h"
#include "support/fake_vote_routes.h"
#include "support/scripted_file_picker.h"
#include "support/scripted_video_picker.h"
#include "support/task_runner.h"
#include "support/try_hang_guard.h"
#include "support/ui/app_router_harness.h"
#include "support/ui/card_columns.h"
#include "support/ui/composer_router_app.h"
#include "support/ui/fake_video_backend.h"
#include "support/ui/web_test_forum.h"
#include "theme/pelorand_theme_context.h"
#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/composer/rich_text_composer_controller.h"
#include "viewModels/composer/thread_compose_view_model.h"
#include "viewModels/thread/thread_detail_view_model.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/confirm_dialog.h"
#include "widgets/common/floating_snack_bar.h"
#include "widgets/common/outlined_text_field.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/state_panel.h"
#include "widgets/composer/cards/video_placeholder_embed_card.h"
#include "widgets/composer/cards/vote_placeholder_embed_card.h"
#include "widgets/composer/details/details_body_preview.h"
#include "widgets/composer/details/details_edit_sheet_content.h"
#include "widgets/composer/details/details_embed_card.h"
#include "widgets/composer/publish/thread_publish_options_dialog.h"
#include "widgets/composer/toolbar/quill_composer_toolbar.h"
#include "widgets/vote/vote_compose_panel_sheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {

using Json = nlohmann::ordered_json;

// Types Chinese text as an input method commits it.
void typeText(QWidget* target, const QString& text)
{
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    // The text goes in at the target's cursor and replaces a selection, so the caller places the
    // cursor first where that matters.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(target, &event);
}

// What the options dialog was asked and what it answers, in place of the dialog.
struct OptionsAnswers {
    // One entry for each time the dialog is asked, in step with offered. An empty list proves that
    // the dialog was never reached.
    QStringList labels;
    // The options each dialog would have started from, which shows what the composer remembers
    // between two sends.
    QList<ThreadPublishOptions> offered;
    // Read at the moment the dialog is asked, so a test can change it between two presses. No
    // value stands for a cancelled dialog.
    std::optional<ThreadPublishOptions> answer;

    // The hook belongs to the dialog class, not to one dialog, and it captures this object's
    // address. It records into this very object, which has to stay alive while a publish press can
    // still ask.
    OptionsAnswers()
    {
        ThreadPublishOptionsDialog::setAnswerHook(
            [this](const QString& label, const ThreadPublishOptions& options) {
                labels.append(label);
                offered.append(options);
                return answer;
            });
    }
    // Without this the next test's publish press would call into an object that no longer exists.
    ~OptionsAnswers() { ThreadPublishOptionsDialog::setAnswerHook({}); }
};

// The thread composer over the program's routes, signed in as user 1, with the fake forum's
// composer routes and the thread pages of what it keeps.
struct ComposerApp : ComposerRouterApp {
    // Returns the composer page as the window shows it after the route opens. Tests check the
    // pointer first, since everything after it goes through the page.
    CreateThreadPage* open(const QString& location)
    {
        app.router->open(location);
        return app.shownWidget<CreateThreadPage>(u"create-thread-page"_s);
    }

    // Null while the form is not on screen, for example during a restore or after a failed one.
    // Tests use that as the sign that no form is shown, and look the field up anew instead of
    // keeping it.
    QLineEdit* title() const
    {
        auto* field = app.shownWidget<OutlinedTextField>(u"create_thread_title_field"_s);
        return field ? field->lineEdit() : nullptr;
    }
    QAbstractButton* button(const QString& name) const
    {
        return app.shownWidget<QAbstractButton>(name);
    }
    QTextEdit* body() const { return app.shownWidget<QTextEdit>(u"composer-text-edit"_s); }
    PublishFloatingButton* publish() const
    {
        return app.shownWidget<PublishFloatingButton>(u"create_thread_publish_button"_s);
    }
    // The message of the snack bar shown over the window's pages.
    QString snackBar() const
    {
        // No host and no current bar both give an empty string, so a waiting comparison can poll
        // this before any message has appeared.
        auto* host = app.window->findChild<SnackBarHost*>();
        return host && host->currentSnackBar() ? host->currentSnackBar()->message() : QString();
    }

    // Keeps a thread of user 1 on the forum.
    QString keepThread(const QString& title, const QString& html)
    {
        // The HTML is stored both as the thread's content and as htmlV3, while the jsonV3 document
        // stays empty. Body text that the editor restores from such a thread can therefore only
        // have come from the HTML.
        FakeComposerState::Thread thread;
        thread.title = title;
        thread.content = html;
        thread.format = Json{{"htmlV3", html.toStdString()},
                             {"jsonV3", {{"type", "doc"}, {"content", Json::array()}}},
                             {"imgList", Json::array()},
                             {"videoInfo", {{"extra", 1}}}};
        thread.visibleRange = u"ALL_SEE"_s;
        return forum->addThread(thread);
    }

    // The thread page of tid, once loaded.
    ThreadPage* openThread(const QString& tid)
    {
        // Gives null when the page is not shown, does not load in time or never gets its cards,
        // and the caller's QVERIFY reports it. The waits use qWaitFor because the QTRY macros
        // leave with a plain return, which a function returning a pointer cannot have.
        app.router->open(u"/thread/"_s + tid);
        auto* page = app.shownWidget<ThreadPage>(u"thread-page"_s);
        if (page &&
            QTest::qWaitFor(
                [page] { return page->viewModel().state() == ThreadDetailState::loaded; },
                kTryHangGuardMs) &&
            testCards::waitForCards(page)) {
            return page;
        }
        return nullptr;
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data fills the table for
// the slot of the same name. Each test builds its own ComposerApp, so no thread or draft passes
// from one to the next. What could pass over are the dialog hooks, which is why each is cleared
// when its test ends, even when a failed check returns early.
class TestCreateThreadPage final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "/compose/thread": a title and a body typed in, sent to the theater for everyone; the
    // page leaves with the receipt and the thread page shows what was written.
    void sendsANewThread()
    {
        ComposerApp composer;
        // Declared after the app, so it is destroyed first and the hook is gone before the pages
        // are.
        OptionsAnswers options;
        options.answer = ThreadPublishOptions{ThreadPublishDestination::theater,
                                              ThreadPublishVisibility::publicVisible};
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString picturePath = dir.filePath(u"插图.png"_s);
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        QVERIFY(picture.save(picturePath));
        ScriptedFilePicker picker;
        picker.answers = {picturePath};
        composer.app.context.provideValue<FilePicker>(&picker, u"FilePicker"_s);

        CreateThreadPage* page = composer.open(u"/compose/thread"_s);
        QVERIFY(page);
        QCOMPARE(page->title(), u"发送主贴"_s);
        QVERIFY(!composer.publish()->isEnabled());

        typeText(composer.title(), u"第一次发帖"_s);
        // A title alone does not make the thread sendable. The button turns on once the body has
        // content too, which need not be text: a poll is enough in the poll test.
        QVERIFY(!composer.publish()->isEnabled());
        QVERIFY(composer.body());
        composer.body()->setFocus();
        typeText(composer.body(), u"写给剧场的正文"_s);
        QTRY_VERIFY(composer.publish()->isEnabled());
        QCOMPARE(composer.publish()->text(), u"发送主贴"_s);
        QTest::mouseClick(composer.button(u"composer-toolbar-image-button"_s), Qt::LeftButton);
        // The scripted picker answers the click with the file saved above, and the wait ends once
        // that file is an attachment of the document.
        QTRY_COMPARE(page->viewModel().composer().content().attachments.size(), 1);
        // The format warning was dismissed earlier, so the panel opens at once.
        QTest::mouseClick(composer.button(u"composer-toolbar-expand-toggle"_s), Qt::LeftButton);
        QTRY_VERIFY(composer.button(u"composer-toolbar-dice-button"_s));
        QTest::mouseClick(composer.button(u"composer-toolbar-dice-button"_s), Qt::LeftButton);
        // The dice has to be in the document before the publish press, because the sent HTML is
        // later searched for it.
        QTRY_VERIFY(
            page->viewModel().composer().content().deltaJson.toJsonString().contains(u"dice"_s));
        QTRY_VERIFY(composer.app.shown(u"composer-accessory-panel"_s));

        QTest::mouseClick(composer.publish(), Qt::LeftButton);
        // The thread joins this list when the forum accepts it, so the wait covers the picture
        // upload and the send together. The checks below can then read the stored thread directly.
        QTRY_COMPARE(composer.forum->threadOrder.size(), 1);
        QCOMPARE(options.labels, QStringList{u"发送"_s});
        // The first dialog of a new thread starts from default options. What the hook answers does
        // not show here, since the offer is recorded before the answer is returned.
        QCOMPARE(options.offered.front(), ThreadPublishOptions());
        const QString tid = composer.forum->threadOrder.front();
        const FakeComposerState::Thread& sent = composer.forum->threads[tid];
        QCOMPARE(sent.title, u"第一次发帖"_s);
        QCOMPARE(sent.zoneId, qint64(253));
        QCOMPARE(sent.tagIdList, u"50771,"_s);
        QCOMPARE(composer.forum->pictures.size(), 1);
        QTRY_VERIFY(!composer.app.shown(u"create-thread-page"_s));
        // The snack bar belongs to the window and not to the page, so the receipt can still be
        // read after the composer has closed.
        QVERIFY(composer.snackBar().startsWith(u"主贴已发送"_s));

        ThreadPage* thread = composer.openThread(tid);
        QVERIFY(thread);
        const QString html = thread->viewModel().detail()->thread.content;
        QVERIFY(html.contains(u"写给剧场的正文"_s));
        // The stored HTML must name the picture by its address on the forum's picture host. A
        // local path left in the document would fail here.
        QVERIFY2(html.contains(u"http://pic."_s + composer.app.endpoints.forumDomain + u"/u/"_s),
                 qPrintable(html));
        QVERIFY2(html.contains(u"<dice"_s), qPrintable(html));
    }

    // The toolbar's note button inserts a collapsed note; its sheet gives it a summary and a
    // dice in its body, and the sent thread holds the note with both.
    void writesACollapsibleNote()
    {
        ComposerApp composer;
        OptionsAnswers options;
        options.answer = ThreadPublishOptions();
        CreateThreadPage* page = composer.open(u"/compose/thread"_s);
        QVERIFY(page);
        typeText(composer.title(), u"带折叠说明的主贴"_s);
        composer.body()->setFocus();
        typeText(composer.body(), u"正文"_s);
        QTest::mouseClick(composer.button(u"composer-toolbar-expand-toggle"_s), Qt::LeftButton);
        QTRY_VERIFY(composer.button(u"composer-toolbar-details-button"_s));
        QTest::mouseClick(composer.button(u"composer-toolbar-details-button"_s), Qt::LeftButton);
        DetailsEmbedCard* card = nullptr;
        // The lookup and the assignment run again on each poll, so card holds the widget that
        // ended the wait.
        QTRY_VERIFY(
            (card = composer.app.shownWidget<DetailsEmbedCard>(u"composer-details-embed"_s)));
        QVERIFY(!card->isExpanded());

        QTest::mouseClick(composer.button(u"details-embed-edit-button"_s), Qt::LeftButton);
        DetailsEditSheetContent* sheet = nullptr;
        QTRY_VERIFY(
            (sheet = composer.app.shownWidget<DetailsEditSheetContent>(u"details-editor-sheet"_s)));
        // The body's toolbar offers no note, video or poll of its own.
        for (const QString& absent : {u"details"_s, u"video"_s, u"vote"_s}) {
            // The search starts at the sheet, because the page's toolbar behind it has buttons
            // with the same object names and would give false matches.
            QVERIFY2(!sheet->findChild<QWidget*>(u"composer-toolbar-"_s + absent + u"-button"_s),
                     qPrintable(absent));
        }
        sheet->summaryField()->insertPlainText(u"剧透内容"_s);
        sheet->toolbar()->toggleExpanded();
        QAbstractButton* dice = nullptr;
        // The page's own toolbar was expanded above and has a dice button of the same name.
        // Searching inside the sheet makes sure the dice lands in the note's body and not in the
        // thread's.
        QTRY_VERIFY(
            (dice = sheet->findChild<QAbstractButton*>(u"composer-toolbar-dice-button"_s)) &&
            dice->isVisible());
        QTest::mouseClick(dice, Qt::LeftButton);
        QTest::mouseClick(composer.button(u"details-editor-save-button"_s), Qt::LeftButton);
        QTRY_VERIFY(!composer.app.find(u"details-editor-sheet"_s));

        // No dice was put into the thread's body, so a dice in this document can only have come
        // from the sheet. This checks that saving the sheet writes its summary and its body back
        // into the outer document.
        const QString delta = page->viewModel().composer().content().deltaJson.toJsonString();
        QVERIFY2(delta.contains(u"pelorand-details"_s) && delta.contains(u"剧透内容"_s) &&
                     delta.contains(u"pelorand-dice"_s),
                 qPrintable(delta));
        // This reads the card found before the edit, so saving the sheet is expected to update
        // that card in place and not to put a new one in its stead.
        QTRY_COMPARE(card->data().summary, u"剧透内容"_s);

        QTest::mouseClick(composer.publish(), Qt::LeftButton);
        QTRY_COMPARE(composer.forum->threadOrder.size(), 1);
        const QString html = composer.forum->threads[composer.forum->threadOrder.front()].content;
        QVERIFY2(html.contains(u"<details"_s) && html.contains(u"剧透内容"_s), qPrintable(html));
    }

    // A note restored from the thread being edited shows its own card.
    void restoresANoteIntoItsCard()
    {
        ComposerApp composer;
        const QString tid = composer.keepThread(
            u"旧的标题"_s,
            u"<p>开头</p><details><summary>旧的说明</summary><p>藏起来的话</p></details>"_s);
        QVERIFY(composer.open(u"/compose/thread/edit/"_s + tid));
        DetailsEmbedCard* card = nullptr;
        QTRY_VERIFY(
            (card = composer.app.shownWidget<DetailsEmbedCard>(u"composer-details-embed"_s)));
        QCOMPARE(card->data().summary, u"旧的说明"_s);
        QTest::mouseClick(composer.app.shownWidget<QWidget>(u"details-embed-header"_s),
                          Qt::LeftButton);
        // The preview may have no controller yet while this polls, so the pointer is tested before
        // the text is read. The hidden words show that the note's body was restored along with its
        // summary.
        QTRY_VERIFY(card->preview()->controller() &&
                    card->preview()->controller()->plainText().contains(u"藏起来的话"_s));
    }

    // The toolbar's video button picks a file, which goes up to the forum's object storage
    // at once; its card shows the picked file's frame and then "已就绪".
    void uploadsAVideoFromTheToolbar()
    {
        ComposerApp composer;
        // The returned state is shared with the fake routes, and the stored object is read from it
        // at the end.
        auto video = registerFakeVideoUploadRoutes(composer.app.forum, composer.app.endpoints);
        VideoUploadConfigService configs(
            *composer.app.httpClient, [] { return std::chrono::hours(72); },
            std::make_shared<InMemorySecureStore>());
        composer.app.context.provideValue<VideoUploadConfigService>(&configs,
                                                                    u"VideoUploadConfigService"_s);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"片段.mp4"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("fake video bytes");
        file.close();
        ScriptedVideoPicker picker;
        // The 16 is the length of the text written to the file: "fake", "video" and "bytes" are 4,
        // 5 and 5 characters, with 2 spaces between them. Keep the two in step when the text
        // changes. The four seconds are simply stated, as these bytes hold no real video.
        picker.picks = {PickedComposerVideo{path, u"片段.mp4"_s, 16, std::chrono::seconds(4)}};
        composer.app.context.provideValue<ComposerVideoPickerService>(
            &picker, u"ComposerVideoPickerService"_s);
        FakeVideoBackends engines;
        // The context is given the address of this local variable, so it has to outlive the pages
        // that use it.
        VideoBackendFactory factory = engines.factory();
        composer.app.context.provideValue<VideoBackendFactory>(&factory, u"VideoBackendFactory"_s);

        CreateThreadPage* page = composer.open(u"/compose/thread"_s);
        QVERIFY(page);
        QVERIFY(composer.button(u"composer-toolbar-video-button"_s));
        QTest::mouseClick(composer.button(u"composer-toolbar-video-button"_s), Qt::LeftButton);
        // The size is tested before front(), which must not be called on an empty list. The lambda
        // fetches the attachments anew on each poll, since the upload state changes while the test
        // waits.
        const auto uploaded = [page] {
            const auto attachments = page->viewModel().composer().content().attachments;
            return attachments.size() == 1 &&
                   attachments.front().uploadState == ComposerUploadState::uploaded;
        };
        // Waits with the tests' own time limit in place of the five seconds a plain QTRY_VERIFY
        // allows.
        QTRY_VERIFY_WITH_TIMEOUT(uploaded(), kTryHangGuardMs);
        const ComposerAttachment attachment =
            page->viewModel().composer().content().attachments.front();
        QVERIFY2(attachment.remoteUrl.value_or(QString()).startsWith(u"http://vod."_s),
                 qPrintable(attachment.remoteUrl.value_or(QString())));
        QCOMPARE(video->objects.size(), 1);
        // The storage must hold exactly the bytes of the picked file, in one object.
        QCOMPARE(video->objects.first(), QByteArray("fake video bytes"));
        auto* card = composer.app.shownWidget<VideoPlaceholderEmbedCard>(u"composer-video-embed"_s);
        QVERIFY(card);
        QTRY_COMPARE(card->badgeText(), u"已就绪"_s);
        QCOMPARE(card->previewKind(), VideoPlaceholderEmbedCard::PreviewKind::localVideo);
        // A backend in this list shows that the card asked the provided factory for one to preview
        // the local file.
        QTRY_VERIFY(!engines.made.isEmpty());
        // The services, the picker and the backend factory are declared after the app and so are
        // destroyed before it. Closing the pages here ends their use of these locals while they
        // still exist.
        composer.app.closePages();
    }

    // The toolbar's poll button opens the panel; its answer puts the poll into the document,
    // takes it out again or replaces it. Sent, the poll is created on the forum first and
    // shows on the thread page; the thread's edit page brings it back.
    void addsAPollThatIsCreatedOnSend()
    {
        ComposerApp composer;
        const std::shared_ptr<FakeVoteState> votes =
            registerFakeVoteRoutes(composer.app.forum, composer.app.endpoints.forumDomain);
        // Joins the two fakes: the thread routes get a poll's data from the vote routes' record.
        // The lambda holds its own shared pointer, so the record lives as long as the forum can
        // ask for it.
        composer.forum->voteInfo = [votes](qint64 id) { return votes->voteInfoJson(id); };
        OptionsAnswers options;
        options.answer = ThreadPublishOptions();
        PelorandVoteEmbedData poll;
        poll.title = u"周末去哪"_s;
        poll.userOptionLimit = 2;
        poll.deadlineDays = 3;
        poll.options = {{u"爬山"_s}, {u"看海"_s}, {u"宅家"_s}};
        // What the panel was offered on each opening, in order. An entry without a value means the
        // document held no poll at that time.
        QList<std::optional<PelorandVoteEmbedData>> asked;
        std::optional<VoteComposePanelResult> answer;
        // The hook captures asked and answer by reference, so the test steers the panel by
        // assigning answer before each click.
        voteComposePanelSheet::setAnswerHook(
            [&](const std::optional<PelorandVoteEmbedData>& current) {
                asked.append(current);
                return answer;
            });
        // Declared after the locals that the hook refers to, so it clears the hook before they go.
        // It also runs when a failed check returns early.
        const auto resetHook = qScopeGuard([] { voteComposePanelSheet::setAnswerHook({}); });

        CreateThreadPage* page = composer.open(u"/compose/thread"_s);
        QVERIFY(page);
        typeText(composer.title(), u"投票发帖测试"_s);
        answer = VoteComposePanelResult{VoteComposePanelAction::confirm, poll};
        QTest::mouseClick(composer.button(u"composer-toolbar-vote-button"_s), Qt::LeftButton);
        QTRY_VERIFY(composer.app.shown(u"composer-vote-embed"_s));
        QCOMPARE(asked, (QList<std::optional<PelorandVoteEmbedData>>{std::nullopt}));

        // Removed, then added again: the panel is offered the poll in the document.
        answer = VoteComposePanelResult{VoteComposePanelAction::remove, std::nullopt};
        QTest::mouseClick(composer.button(u"composer-toolbar-vote-button"_s), Qt::LeftButton);
        QTRY_VERIFY(!composer.app.shown(u"composer-vote-embed"_s));
        // value(1) gives an empty optional if the panel was not opened a second time, so the
        // comparison fails cleanly where an index would run past the end.
        QCOMPARE(asked.value(1), std::optional(poll));
        // Then a picture poll with two pictures.
        QTemporaryDir dir;
        PelorandVoteEmbedData pictures;
        pictures.type = PelorandVoteType::image;
        pictures.title = u"猫还是狗"_s;
        pictures.deadlineDays = 3;
        // Drops whatever options a new poll starts with, so that the two appended below are the
        // only ones and the later counts of 2 hold.
        pictures.options.clear();
        for (const QString& name : {u"猫"_s, u"狗"_s}) {
            const QString path = dir.filePath(name + u".png"_s);
            QImage picture(20, 20, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            // The file has to be there in reality, because sending the poll uploads it. A failed
            // save would otherwise show up only much later, as a failed send.
            QVERIFY(picture.save(path, "PNG"));
            pictures.options.append({name, path, name + u"-square.png"_s});
        }
        answer = VoteComposePanelResult{VoteComposePanelAction::confirm, pictures};
        QTest::mouseClick(composer.button(u"composer-toolbar-vote-button"_s), Qt::LeftButton);
        QTRY_VERIFY(composer.app.shown(u"composer-vote-embed"_s));
        // A closed panel changes nothing.
        answer.reset();
        QTest::mouseClick(composer.button(u"composer-toolbar-vote-button"_s), Qt::LeftButton);
        // The panel has been opened for the first poll, its removal, the picture poll and this
        // closing, which makes 4. Waiting for the count proves that the panel was asked before the
        // card is checked to be still there.
        QTRY_COMPARE(asked.size(), 4);
        QVERIFY(composer.app.shown(u"composer-vote-embed"_s));

        // Only a poll and a title: the thread can be sent.
        QTRY_VERIFY(composer.publish()->isEnabled());
        QTest::mouseClick(composer.publish(), Qt::LeftButton);
        QTRY_COMPARE(composer.forum->threadOrder.size(), 1);
        const QString tid = composer.forum->threadOrder.front();
        // The counter already points past the poll just created: if it reads 8 after the send, the
        // thread's poll is 7. This holds because one poll is created here. The earlier text poll
        // was taken out before the send.
        const qint64 voteId = votes->nextCreatedPollId - 1;
        QCOMPARE(composer.forum->threads[tid].voteId, std::optional(voteId));
        // The thread refers to its poll in two ways, by the id in its record and by a marker in
        // its content. Both must carry the same id.
        QVERIFY(composer.forum->threads[tid].content.contains(u"[vote]%1[/vote]"_s.arg(voteId)));
        const FakeVoteState::Poll created = votes->polls.value(voteId);
        QCOMPARE(created.title, u"猫还是狗"_s);
        QCOMPARE(created.votingType, 1);
        // The forum's record keeps the days as qint64 and the editor's data as int, which is why
        // the type is spelled out here and not in the card's check below.
        QCOMPARE(created.deadlineDays, std::optional<qint64>(3));
        QCOMPARE(created.options.size(), 2);
        // The option went in with a local path and must come out with the uploaded picture's
        // address, so the pictures were uploaded before the poll was created.
        QVERIFY(created.options.at(1).attachment.startsWith(u"http://pic."_s));
        QTRY_VERIFY(!composer.app.shown(u"create-thread-page"_s));

        QVERIFY(composer.openThread(tid));
        QTRY_VERIFY(composer.app.shown(u"post-vote-%1"_s.arg(voteId)));

        // The edit page brings the poll back into the editor.
        composer.open(u"/compose/thread/edit/"_s + tid);
        QTRY_VERIFY(composer.app.shown(u"composer-vote-embed"_s));
        auto* card = composer.app.shownWidget<VotePlaceholderEmbedCard>(u"composer-vote-embed"_s);
        QCOMPARE(card->data().title, u"猫还是狗"_s);
        QCOMPARE(card->data().type, PelorandVoteType::image);
        QCOMPARE(card->data().deadlineDays, std::optional(3));
        QCOMPARE(card->data().options.size(), 2);
        // The restored option must point to the picture the forum keeps, not to the local file
        // from which it was uploaded.
        QCOMPARE(card->data().options.at(1).imageUrl,
                 std::optional(created.options.at(1).attachment));
    }

    // A thread with a text poll: the poll node of its JSON v3 document has no deadline, the
    // forum's record of the poll does; the editor's card and the panel both get it.
    void editingATextPollKeepsItsDeadline()
    {
        ComposerApp composer;
        const std::shared_ptr<FakeVoteState> votes =
            registerFakeVoteRoutes(composer.app.forum, composer.app.endpoints.forumDomain);
        composer.forum->voteInfo = [votes](qint64 id) { return votes->voteInfoJson(id); };
        const qint64 voteId = FakeVoteState::multiplePollId;
        // The five days are set only here. The node below does not mention them, so a 5 in the
        // editor can only have come from this record.
        votes->polls[voteId].deadlineDays = 5;
        FakeComposerState::Thread thread;
        thread.title = u"有投票的帖子"_s;
        thread.content = u"<p>正文</p>"_s;
        thread.voteId = voteId;
        // The JSON library turns a braced list into an object only when each item is a pair that
        // starts with a string. The attributes therefore become an object, while the three plain
        // strings of choices become an array.
        const Json pollNode{{"type", "vote"},
                            {"attrs",
                             {{"voteId", voteId},
                              {"limit", 2},
                              {"title", "选哪个"},
                              {"type", "checkbox"},
                              {"choices", {"甲", "乙", "丙"}},
                              {"data-vizu-data", nullptr}}}};
        thread.format = Json{{"htmlV3", "<p>正文</p>"},
                             {"jsonV3", {{"type", "doc"}, {"content", {pollNode}}}},
                             {"imgList", Json::array()},
                             {"videoInfo", {{"extra", 1}}}};
        thread.visibleRange = u"ALL_SEE"_s;
        const QString tid = composer.forum->addThread(thread);
        QList<std::optional<PelorandVoteEmbedData>> asked;
        // This hook only records. Its empty answer acts as a panel closed without a choice, so the
        // document stays as it was restored.
        voteComposePanelSheet::setAnswerHook(
            [&](const std::optional<PelorandVoteEmbedData>& current) {
                asked.append(current);
                return std::optional<VoteComposePanelResult>();
            });
        const auto resetHook = qScopeGuard([] { voteComposePanelSheet::setAnswerHook({}); });

        QVERIFY(composer.open(u"/compose/thread/edit/"_s + tid));
        QTRY_VERIFY(composer.app.shown(u"composer-vote-embed"_s));
        auto* card = composer.app.shownWidget<VotePlaceholderEmbedCard>(u"composer-vote-embed"_s);
        QCOMPARE(card->data().type, PelorandVoteType::normal);
        QCOMPARE(card->data().title, u"选哪个"_s);
        QCOMPARE(card->data().userOptionLimit, 2);
        QCOMPARE(card->data().deadlineDays, std::optional(5));
        QTest::mouseClick(composer.button(u"composer-toolbar-vote-button"_s), Qt::LeftButton);
        QTRY_COMPARE(asked.size(), 1);
        // Tests that a poll was offered before the lines below look inside it. With an empty
        // optional the test stops here.
        QVERIFY(asked.front());
        QCOMPARE(asked.front()->deadlineDays, std::optional(5));
        QCOMPARE(asked.front()->options.size(), 3);
    }

    // "/compose/thread/edit/<tid>": the spinner while the thread loads, then its title, spoiler
    // mark and body; the edit is saved and the thread page shows it.
    void editsAThread()
    {
        ComposerApp composer;
        OptionsAnswers options;
        const QString tid = composer.keepThread(u"[剧透] 旧的标题"_s, u"<p>旧的正文</p>"_s);
        auto gate = std::make_shared<FakeAnswerGate>();
        // Despite its name, failNext is given a good answer here: the thread's own edit page, held
        // until the gate opens. That keeps the page in its loading state long enough to be
        // checked. The HTML is built at this call, so the thread must already be kept.
        composer.forum->failNext(
            FakeComposerState::editPage,
            FakeHttpResponse::html(composer.forum->editPageHtml(tid)).holdUntil(gate));
        CreateThreadPage* page = composer.open(u"/compose/thread/edit/"_s + tid);
        QVERIFY(page);
        QCOMPARE(page->title(), u"编辑主贴"_s);
        auto* panel = composer.app.shownWidget<StatePanel>(u"create_thread_restore_panel"_s);
        QVERIFY(panel);
        QVERIFY(panel->isBusy());
        QVERIFY(!composer.publish()->isEnabled());

        gate->release();
        // The title field appears only with the restored form, so its presence marks the end of
        // the loading state.
        QTRY_VERIFY(composer.title());
        QCOMPARE(composer.title()->text(), u"旧的标题"_s);
        QVERIFY(
            composer.app.shownWidget<QCheckBox>(u"create_thread_spoiler_checkbox"_s)->isChecked());
        QVERIFY(composer.app.shown(u"create_thread_title_spoiler_prefix"_s));
        QVERIFY(composer.body()->toPlainText().contains(u"旧的正文"_s));
        QCOMPARE(composer.publish()->text(), u"保存修改"_s);
        // A restored edit can be saved at once, even with nothing changed.
        QVERIFY(composer.publish()->isEnabled());

        // Puts the cursor at the end without selecting, so that the typed text is appended.
        // Anywhere else it would land inside the title, and over a selection it would replace it.
        composer.title()->end(false);
        typeText(composer.title(), u"（改）"_s);
        options.answer = ThreadPublishOptions();
        QTest::mouseClick(composer.publish(), Qt::LeftButton);
        QTRY_COMPARE(composer.forum->threads[tid].edits, 1);
        QCOMPARE(options.labels, QStringList{u"保存"_s});
        // The spoiler mark travels apart from the title. "[剧透] 旧的标题" is restored as a ticked box
        // and "旧的标题", typing makes that "旧的标题（改）", and saving puts the mark back in front. The
        // space after the mark is not kept.
        QCOMPARE(composer.forum->threads[tid].title, u"[剧透]旧的标题（改）"_s);
        QTRY_VERIFY(!composer.app.shown(u"create-thread-page"_s));
        QCOMPARE(composer.snackBar(), u"主贴修改已保存"_s);

        ThreadPage* thread = composer.openThread(tid);
        QVERIFY(thread);
        QCOMPARE(thread->viewModel().detail()->thread.title, u"[剧透]旧的标题（改）"_s);
        QVERIFY(thread->viewModel().detail()->thread.content.contains(u"旧的正文"_s));
    }

    // The thread page an edit was opened from shows the saved edit as soon as the editor
    // closes, without a refresh.
    void aSavedEditShowsOnTheThreadPage()
    {
        ComposerApp composer;
        OptionsAnswers options;
        options.answer = ThreadPublishOptions();
        const QString tid = composer.keepThread(u"旧的标题"_s, u"<p>旧的正文</p>"_s);
        ThreadPage* thread = composer.openThread(tid);
        QVERIFY(thread);
        auto* actions = thread->findChild<ThreadPageActions*>();
        QVERIFY(actions);
        // The edit starts from the thread page's own action, so that page stays below the editor
        // and is the one to be told of the save.
        actions->viewModel().editThread();
        CreateThreadPage* page = nullptr;
        QTRY_VERIFY((page = composer.app.shownWidget<CreateThreadPage>(u"create-thread-page"_s)));
        // The field does not exist until the restore is done. The empty string stands in for it,
        // so the comparison can poll without using a null pointer.
        QTRY_COMPARE(composer.title() ? composer.title()->text() : QString(), u"旧的标题"_s);
        composer.title()->end(false);
        typeText(composer.title(), u"（改）"_s);
        QTest::mouseClick(composer.publish(), Qt::LeftButton);
        QTRY_COMPARE(composer.forum->threads[tid].edits, 1);
        QTRY_VERIFY(!composer.app.shown(u"create-thread-page"_s));
        QCOMPARE(composer.app.router->currentLocation(), u"/thread/"_s + tid);
        // The same page object is read as before the edit and nothing reopens it, so the new title
        // must have reached its loaded view model.
        QTRY_COMPARE(thread->viewModel().detail()->thread.title, u"旧的标题（改）"_s);
    }

    // Leaving the editor while its save uploads a picture does not stop the save, and the
    // thread page it was opened from still shows the edit once it is saved.
    void anEditSavedAfterLeavingShowsOnTheThreadPage()
    {
        ComposerApp composer;
        OptionsAnswers options;
        options.answer = ThreadPublishOptions();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ScriptedFilePicker picker;
        // The upload's answer comes late.
        const std::shared_ptr<FakeAnswerGate> gate = composer.holdAPictureUpload(picker, dir);
        const QString tid = composer.keepThread(u"旧的标题"_s, u"<p>旧的正文</p>"_s);
        ThreadPage* thread = composer.openThread(tid);
        QVERIFY(thread);
        thread->findChild<ThreadPageActions*>()->viewModel().editThread();
        CreateThreadPage* page = nullptr;
        QTRY_VERIFY((page = composer.app.shownWidget<CreateThreadPage>(u"create-thread-page"_s)));
        QTRY_COMPARE(composer.title() ? composer.title()->text() : QString(), u"旧的标题"_s);
        composer.title()->end(false);
        typeText(composer.title(), u"（改）"_s);
        composer.body()->setFocus();
        QTest::mouseClick(composer.button(u"composer-toolbar-image-button"_s), Qt::LeftButton);
        QTRY_COMPARE(page->viewModel().composer().content().attachments.size(), 1);
        QTRY_VERIFY(composer.publish()->isEnabled());
        QTest::mouseClick(composer.publish(), Qt::LeftButton);
        // This status shows that the save has started and is waiting on the held upload. Leaving
        // any earlier would not test a save in progress.
        QTRY_VERIFY(
            page->viewModel().statusMessage().value_or(QString()).startsWith(u"正在上传图片"_s));

        QTest::mouseClick(composer.app.shownWidget<QAbstractButton>(u"create_thread_back_button"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(!composer.app.shown(u"create-thread-page"_s));
        QCOMPARE(composer.app.router->currentLocation(), u"/thread/"_s + tid);
        // Compared at once and not waited for: while the gate is shut the edit cannot have been
        // saved, so the old title must still be there.
        QCOMPARE(thread->viewModel().detail()->thread.title, u"旧的标题"_s);
        gate->release();
        // First the forum takes the edit, then the open page shows it. Waiting in this order tells
        // a save that stopped from a save whose news did not arrive.
        QTRY_COMPARE(composer.forum->threads[tid].edits, 1);
        QTRY_COMPARE(thread->viewModel().detail()->thread.title, u"旧的标题（改）"_s);
        QVERIFY(thread->viewModel().detail()->thread.content.contains(u"/u/held.png"_s));
        QTRY_COMPARE(composer.snackBar(), u"主贴修改已保存"_s);
    }

    // A failed restore shows its sentence and "重试恢复"; the retry restores the form.
    void retriesAFailedRestore()
    {
        ComposerApp composer;
        const QString tid = composer.keepThread(u"旧的标题"_s, u"<p>旧的正文</p>"_s);
        // Only the next request for the edit page gets this answer. The 503 returns in the
        // sentence checked below.
        composer.forum->failNext(FakeComposerState::editPage, FakeHttpResponse::html("busy", 503));
        CreateThreadPage* page = composer.open(u"/compose/thread/edit/"_s + tid);
        QVERIFY(page);
        QPushButton* retry = nullptr;
        QTRY_VERIFY((retry = composer.app.shownWidget<QPushButton>(
                         u"create_thread_restore_retry_button"_s)));
        QCOMPARE(retry->text().trimmed(), u"重试恢复"_s);
        auto* panel = composer.app.shownWidget<StatePanel>(u"create_thread_restore_panel"_s);
        QVERIFY(panel->titleLabel()->text().contains(u"编辑页加载失败（503）。"_s));
        QVERIFY(!composer.title());

        auto gate = std::make_shared<FakeAnswerGate>();
        // The retry's request must meet this answer, so it is set before the click. Held back, it
        // lets the test see the panel go from failed to busy.
        composer.forum->failNext(
            FakeComposerState::editPage,
            FakeHttpResponse::html(composer.forum->editPageHtml(tid)).holdUntil(gate));
        QTest::mouseClick(retry, Qt::LeftButton);
        // The panel found during the failure is read again, so a retry has to reuse it and not
        // build a new one.
        QTRY_VERIFY(panel->isBusy());
        QVERIFY(!composer.title());
        gate->release();
        QTRY_VERIFY(composer.title());
        QCOMPARE(composer.title()->text(), u"旧的标题"_s);
    }

    // Two characters: only the snack bar; the dialog does not open and nothing is sent.
    void refusesAShortTitle()
    {
        ComposerApp composer;
        OptionsAnswers options;
        CreateThreadPage* page = composer.open(u"/compose/thread"_s);
        QVERIFY(page);
        // "短题" has 2 characters and the message below asks for at least 4.
        typeText(composer.title(), u"短题"_s);
        composer.body()->setFocus();
        typeText(composer.body(), u"正文"_s);
        // The button does not look at the title's length. The limit is applied on the press, which
        // is why the refusal comes as a message.
        QTRY_VERIFY(composer.publish()->isEnabled());
        QTest::mouseClick(composer.publish(), Qt::LeftButton);
        QTRY_COMPARE(composer.snackBar(), u"标题不能少于4个字。"_s);
        // With no answer set, a dialog would count as cancelled and send nothing either. Only the
        // empty list of labels shows that the refusal came before the dialog.
        QVERIFY(options.labels.isEmpty());
        QVERIFY(composer.forum->threadOrder.isEmpty());
        QVERIFY(composer.app.shown(u"create-thread-page"_s));
    }

    // A press on a toolbar button leaves the keyboard in the editor, so typing goes on there.
    void toolbarLeavesTheFocusInTheEditor()
    {
        ComposerApp composer;
        QVERIFY(composer.open(u"/compose/thread"_s));
        composer.app.window->activateWindow();
        // hasFocus() is true only in the active window, so without this wait the checks below
        // could fail for a reason unrelated to the toolbar.
        QVERIFY(QTest::qWaitForWindowActive(composer.app.window.get()));
        composer.body()->setFocus();
        QTRY_VERIFY(composer.body()->hasFocus());
        for (const QString& name :
             {u"composer-toolbar-bold-button"_s, u"composer-toolbar-header-1-button"_s}) {
            QWidget* button = composer.app.window->findChild<QWidget*>(name);
            QVERIFY2(button, qPrintable(name));
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            QVERIFY2(composer.body()->hasFocus(), qPrintable(name));
        }
    }

    // Leaving while the send uploads its picture does not stop it: the picture goes up, the
    // thread is sent, its receipt shows on the window and nothing navigates.
    void sendOutlivesThePage()
    {
        ComposerApp composer;
        OptionsAnswers options;
        options.answer = ThreadPublishOptions();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ScriptedFilePicker picker;
        // The upload's answer comes late.
        const std::shared_ptr<FakeAnswerGate> gate = composer.holdAPictureUpload(picker, dir);
        // This thread's page lies under the composer, so that leaving has a known place to return
        // to.
        const QString earlier = composer.keepThread(u"下面的帖子"_s, u"<p>正文</p>"_s);
        QVERIFY(composer.openThread(earlier));
        CreateThreadPage* page = composer.open(u"/compose/thread"_s);
        QVERIFY(page);
        typeText(composer.title(), u"离开后才发完"_s);
        composer.body()->setFocus();
        typeText(composer.body(), u"正文"_s);
        QTest::mouseClick(composer.button(u"composer-toolbar-image-button"_s), Qt::LeftButton);
        QTRY_COMPARE(page->viewModel().composer().content().attachments.size(), 1);
        QTRY_VERIFY(composer.publish()->isEnabled());
        QTest::mouseClick(composer.publish(), Qt::LeftButton);
        QTRY_VERIFY(
            page->viewModel().statusMessage().value_or(QString()).startsWith(u"正在上传图片"_s));
        QVERIFY(page->publishButton()->isBusy());
        // The page cannot be asked for its view model once it has closed, so the pointer is taken
        // now. Being weak, it does not keep the view model alive, and its expiry shows that the
        // send has ended and released it.
        const std::weak_ptr<ThreadComposeViewModel> sending = page->viewModel().weak_from_this();

        // A running send loses nothing by leaving: no question.
        QTest::mouseClick(composer.app.shownWidget<QAbstractButton>(u"create_thread_back_button"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(!composer.app.shown(u"create-thread-page"_s));
        const QString below = composer.app.router->currentLocation();
        QCOMPARE(below, u"/thread/"_s + earlier);
        // The upload is answered only now, with the page already gone, so the rest of the send
        // runs without it.
        gate->release();
        // The send ends and lets its view model go.
        QTRY_VERIFY(sending.expired());
        // The thread below and the one sent.
        QCOMPARE(composer.forum->threadOrder.size(), 2);
        // The thread below was kept first, so the sent one is last in the list. Tests with a
        // single thread read front() instead.
        const QString tid = composer.forum->threadOrder.back();
        QVERIFY(composer.forum->threads[tid].content.contains(u"/u/held.png"_s));
        QCOMPARE(composer.app.router->currentLocation(), below);
        QTRY_VERIFY(composer.snackBar().startsWith(u"主贴已发送"_s));
    }

    // Leaving with a title or a body written asks first; "继续编辑" stays with the writing,
    // "放弃" leaves. An empty composer leaves at once.
    void leavingWithWritingAsksFirst_data()
    {
        // The column names must match those in QFETCH. "how" is "escape" or "back", and "written"
        // is the field that gets text, or empty for none. The rows with text must raise the
        // question and the empty ones must not.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("written");
        QTest::newRow("back button, empty") << "back"
                                            << "";
        QTest::newRow("Esc, empty") << "escape"
                                    << "";
        QTest::newRow("back button, body") << "back"
                                           << "body";
        QTest::newRow("Esc, body") << "escape"
                                   << "body";
        QTest::newRow("back button, title only") << "back"
                                                 << "title";
    }
    void leavingWithWritingAsksFirst()
    {
        QFETCH(QString, how);
        QFETCH(QString, written);
        ComposerApp composer;
        const QString earlier = composer.keepThread(u"下面的帖子"_s, u"<p>正文</p>"_s);
        QVERIFY(composer.openThread(earlier));
        CreateThreadPage* page = composer.open(u"/compose/thread"_s);
        QVERIFY(page);
        composer.body()->setFocus();
        if (written == u"title") {
            typeText(composer.title(), u"只有标题"_s);
        } else if (written == u"body") {
            typeText(composer.body(), u"写了一半"_s);
        }
        const auto leave = [&] {
            if (how == u"escape") {
                // Esc goes to the editor and not to the page, so the row also checks that the
                // editor lets the key through. The title may have had the input before, hence the
                // focus.
                composer.body()->setFocus();
                QTest::keyClick(composer.body(), Qt::Key_Escape);
            } else {
                QTest::mouseClick(composer.button(u"create_thread_back_button"_s), Qt::LeftButton);
            }
        };
        // Looked up again on each call, because the dialog goes away once answered. A kept pointer
        // would then be dangling, while findChild gives null, which the waits below use as the
        // sign that it has closed.
        const auto question = [&composer] {
            return composer.app.window->findChild<ConfirmDialog*>(u"composer-discard-dialog"_s);
        };
        leave();
        if (written.isEmpty()) {
            QTRY_VERIFY(!composer.app.shown(u"create-thread-page"_s));
            QCOMPARE(composer.app.router->currentLocation(), u"/thread/"_s + earlier);
            QVERIFY(!question());
            return;
        }
        QTRY_VERIFY(question() && question()->isVisible());
        QTest::mouseClick(question()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!question());
        QVERIFY(composer.app.shown(u"create-thread-page"_s));
        // Staying must leave the route as it was, not only the page on screen.
        QCOMPARE(composer.app.router->currentLocation(), u"/compose/thread"_s);

        // A second try after "继续编辑" shows that declining once does not switch the question off.
        leave();
        QTRY_VERIFY(question() && question()->isVisible());
        QTest::mouseClick(question()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!composer.app.shown(u"create-thread-page"_s));
        QCOMPARE(composer.app.router->currentLocation(), u"/thread/"_s + earlier);
    }

    // An edit whose restored thread is unchanged leaves at once.
    void leavingAnUnchangedEditAsksNothing()
    {
        ComposerApp composer;
        const QString tid = composer.keepThread(u"原来的标题"_s, u"<p>原来的正文</p>"_s);
        CreateThreadPage* page = composer.open(u"/compose/thread/edit/"_s + tid);
        QVERIFY(page);
        QTRY_VERIFY(!page->viewModel().isRestoring());
        QTRY_COMPARE(composer.title()->text(), u"原来的标题"_s);
        // The form is full of text here, yet nothing counts as unsent: an edit is measured against
        // the restored thread, not against an empty form.
        QVERIFY(!page->viewModel().hasUnsentContent());
        QTest::mouseClick(composer.button(u"create_thread_back_button"_s), Qt::LeftButton);
        QTRY_VERIFY(!composer.app.shown(u"create-thread-page"_s));
        QVERIFY(!composer.app.window->findChild<ConfirmDialog*>(u"composer-discard-dialog"_s));
    }

    // A forum that answers with a message of 10 MB: the snack bar shows it on one line, cut,
    // on at most four lines.
    void aHugeForumMessageIsCut()
    {
        ComposerApp composer;
        OptionsAnswers options;
        options.answer = ThreadPublishOptions();
        // The text is 10 * 1024 * 1024 = 10485760 letters between two special characters. U+202E
        // in front would turn the reading direction around, and U+2028 near the end would break
        // the line, so both must be gone from what is shown.
        const std::string huge = "\u202e" + std::string(10 * 1024 * 1024, 'x') + "\u2028尾";
        // The refusal is in the JSON itself, as code 0 with the message in msg.
        composer.forum->failNext(FakeComposerState::createThread,
                                 FakeHttpResponse::json(Json{{"code", 0}, {"msg", huge}}));
        CreateThreadPage* page = composer.open(u"/compose/thread"_s);
        QVERIFY(page);
        typeText(composer.title(), u"会失败的主贴"_s);
        composer.body()->setFocus();
        typeText(composer.body(), u"正文"_s);
        QTRY_VERIFY(composer.publish()->isEnabled());
        QTest::mouseClick(composer.publish(), Qt::LeftButton);
        QTRY_VERIFY(!composer.snackBar().isEmpty());
        const QString shown = composer.snackBar();
        // size() counts UTF-16 units, so of more than ten million at most 1001 may be left.
        QVERIFY2(shown.size() <= 1001, qPrintable(QString::number(shown.size())));
        QVERIFY(!shown.contains(QChar(0x202E)));
        QVERIFY(!shown.contains(QChar(0x2028)));
        auto* bar = composer.app.window->findChild<FloatingSnackBar*>();
        QVERIFY(bar);
        // The limit follows the font that the bar really uses, so it holds on a machine with other
        // metrics. With a line spacing of 20 the bar may be at most 4 * 20 + 48 = 128 high.
        const int lineSpacing =
            QFontMetrics(PelorandThemeContext::font(bar, TextRole::bodyMedium)).lineSpacing();
        QVERIFY2(bar->height() <= 4 * lineSpacing + 48, qPrintable(QString::number(bar->height())));
        QTRY_VERIFY(composer.publish()->isEnabled());
    }

    // The status box stands beside the floating publish button, never under it.
    void statusIsNotCoveredByThePublishButton_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 480;
    }
    void statusIsNotCoveredByThePublishButton()
    {
        QFETCH(int, width);
        ComposerApp composer;
        composer.app.window->resize(width, 900);
        CreateThreadPage* page = composer.open(u"/compose/thread"_s);
        QVERIFY(page);
        // The message is set directly, without a send, and is long enough to wrap, which makes the
        // box tall enough to test the layout.
        page->viewModel().composer().setStatusMessage(
            u"投票已创建，可直接重试主贴发送。一条很长的服务器消息，会在状态框里折成几行显示。"_s);
        auto* status = page->findChild<QWidget*>(u"create_thread_status_message"_s);
        QTRY_VERIFY(status->isVisible());
        const QRect statusBox(status->mapTo(page, QPoint(0, 0)), status->size());
        QTRY_VERIFY(!statusBox.isEmpty());
        // mapTo gives the box in the page's coordinates. The button's geometry() is in those of
        // its parent, so the comparison below holds only while the button is a direct child of the
        // page.
        const QRect statusNow(status->mapTo(page, QPoint(0, 0)), status->size());
        QVERIFY(page->rect().contains(statusNow));
        QVERIFY(!statusNow.intersects(page->publishButton()->geometry()));
    }

    // A refused send keeps the page, the draft and the chosen options for the next dialog.
    void keepsOptionsAfterAFailedSend()
    {
        ComposerApp composer;
        OptionsAnswers options;
        const ThreadPublishOptions chosen{ThreadPublishDestination::theater,
                                          ThreadPublishVisibility::selfOnly};
        options.answer = chosen;
        // Only the first send is refused. The later one reaches the forum's normal answer.
        composer.forum->failNext(FakeComposerState::createThread,
                                 FakeHttpResponse::json(Json{{"code", 0}, {"msg", "服务器忙"}}));
        CreateThreadPage* page = composer.open(u"/compose/thread"_s);
        QVERIFY(page);
        typeText(composer.title(), u"会失败的主贴"_s);
        composer.body()->setFocus();
        typeText(composer.body(), u"正文"_s);
        QTRY_VERIFY(composer.publish()->isEnabled());
        QTest::mouseClick(composer.publish(), Qt::LeftButton);
        QTRY_COMPARE(composer.snackBar(), u"服务器忙"_s);
        // The second press needs an enabled button, so the failed send must have ended first.
        QTRY_VERIFY(composer.publish()->isEnabled());
        QVERIFY(composer.app.shown(u"create-thread-page"_s));
        QCOMPARE(composer.title()->text(), u"会失败的主贴"_s);

        // Cancelled: nothing changes.
        options.answer = std::nullopt;
        QTest::mouseClick(composer.publish(), Qt::LeftButton);
        QTRY_COMPARE(options.offered.size(), 2);
        // The refused options come back as the starting point of the next dialog, so they are
        // remembered when chosen and not only after a successful send.
        QCOMPARE(options.offered.last(), chosen);
        QVERIFY(composer.forum->threadOrder.isEmpty());

        options.answer = ThreadPublishOptions();
        QTest::mouseClick(composer.publish(), Qt::LeftButton);
        QTRY_COMPARE(composer.forum->threadOrder.size(), 1);
        // The cancelled dialog in between did not drop the choice. The new answer does not show
        // here, as the offer is recorded before the answer is given.
        QCOMPARE(options.offered.last(), chosen);
    }
};

// Provides main() with a QApplication, which the widgets need. The moc include has to follow
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCreateThreadPage)
#include "test_create_thread_page.moc"
