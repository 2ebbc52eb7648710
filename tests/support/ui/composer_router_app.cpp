/*
 * Wires the application harness to the fake composer routes on the process-wide test forum and
 * signs a user in. One composer state backs both the composer routes and the thread pages, so what
 * is kept through one shows in the other. The remaining methods are called by a test afterwards,
 * to add content to that state or to hold an upload back.
 */
#include "support/ui/composer_router_app.h"

#include "support/fake_answer_gate.h"
#include "support/fake_composed_threads.h"
#include "support/scripted_file_picker.h"
#include "support/ui/web_test_forum.h"
#include "widgets/composer/toolbar/quill_composer_toolbar.h"

#include <QImage>
#include <QTemporaryDir>

ComposerRouterApp::FreshForum::FreshForum()
{
    // This runs before the harness and the routes are set up, because fresh is the first member;
    // done later, it would wipe the routes registered for this test.
    webTestForum().clearRoutes();
    webTestForum().clearRequests();
}

ComposerRouterApp::ComposerRouterApp(QSize size)
    : app(size, true)
{
    forum = registerFakeComposerRoutes(app.forum, app.endpoints.forumDomain);
    serveComposedThreads(app.forum, app.endpoints.forumDomain, forum, nullptr,
                         FakeThreadAuthor{QStringLiteral("1"), QStringLiteral("100001"),
                                          QStringLiteral("作者"), QString()});
    app.signIn();
    // Comes after signIn(), so that the identity is worked out for the signed-in session.
    app.identity.update(app.session.get(), nullptr, &resolver);
    app.preferences.setValue(QuillComposerToolbar::kWarningDismissedKey, true);
    app.context.provideValue<PreferencesStore>(&app.preferences,
                                               QStringLiteral("PreferencesStore"));
}

QString ComposerRouterApp::keepThreadWithAReply(const QString& replyHtml)
{
    using Json = nlohmann::ordered_json;
    FakeComposerState::Thread thread;
    thread.title = QStringLiteral("讨论串");
    thread.content = QStringLiteral("<p>主楼</p>");
    thread.format = Json{{"htmlV3", "<p>主楼</p>"},
                         {"jsonV3", {{"type", "doc"}, {"content", Json::array()}}},
                         {"imgList", Json::array()},
                         {"videoInfo", {{"extra", 1}}}};
    thread.visibleRange = QStringLiteral("ALL_SEE");
    const QString tid = forum->addThread(thread);
    FakeComposerState::Reply reply;
    // Takes the current number and moves the counter on, so the next reply gets a pid of its own.
    reply.pid = QString::number(forum->nextPid++);
    reply.tid = tid;
    reply.content = replyHtml;
    forum->replies.append(reply);
    return tid;
}

// The context keeps only the picker's address and the picture lives in dir, so both must outlast
// the upload.
std::shared_ptr<FakeAnswerGate> ComposerRouterApp::holdAPictureUpload(ScriptedFilePicker& picker,
                                                                      const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("插图.png"));
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(path);
    picker.answers = {path};
    app.context.provideValue<FilePicker>(&picker, QStringLiteral("FilePicker"));
    auto gate = std::make_shared<FakeAnswerGate>();
    // The queued answer is a successful one despite the method's name; it applies to the next
    // upload, so call this before the picture is picked.
    forum->failNext(
        FakeComposerState::upload,
        FakeHttpResponse::json(nlohmann::ordered_json::array({"http://pic.vizu.test/u/held.png"}))
            .holdUntil(gate));
    return gate;
}
