#include "auth/current_user_identity_resolver.h"
#include "pages/thread/thread_page.h"
#include "pages/thread/thread_page_actions.h"
#include "pages/thread/thread_page_body.h"
#include "services/composer/composer_image_upload_service.h"
#include "services/composer/html_export_service.h"
#include "services/composer/thread_edit_page_service.h"
#include "services/composer/thread_edit_restore_service.h"
#include "services/composer/thread_publish_service.h"
#include "support/fake_composed_threads.h"
#include "support/fake_composer_routes.h"
#include "support/fake_forum_fixture.h"
#include "support/ui/app_router_harness.h"
#include "viewModels/thread/thread_detail_view_model.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// What the program publishes it gets back: a thread with an uploaded picture is sent to the
// forum, its page opens through the program's routes as the author's own, and its edit page
// restores to the same document.
class TestComposedThreadRoundTrip final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void publishedThreadRestoresToTheSameDocument();
};

namespace {

// Kept after the class: the meta-object compiler reads raw string literals as plain ones.
// The document as the composer holds it once its picture is uploaded; "%1" is the picture's
// address.
const QString kDocument = uR"json([
 {"insert":"发帖再编辑"},{"insert":"\n","attributes":{"header":2}},
 {"insert":"带图的帖子，"},{"insert":"粗体","attributes":{"bold":true}},{"insert":"和表情😀。\n"},
 {"insert":"第一项"},{"insert":"\n","attributes":{"list":"bullet"}},
 {"insert":"第二项"},{"insert":"\n","attributes":{"list":"ordered"}},
 {"insert":{"pelorand-image-placeholder":"{\"attachmentId\":\"image-attachment-1\",\"label\":\"截图\",\"caption\":null,\"sourceUrl\":\"%1\"}"}},
 {"insert":"\n"},
 {"insert":"居中的结尾"},{"insert":"\n","attributes":{"align":"center"}}
])json"_s;

} // namespace

void TestComposedThreadRoundTrip::publishedThreadRestoresToTheSameDocument()
{
    AppRouterHarness app;
    CurrentUserIdentityResolver resolver;
    const auto composer = registerFakeComposerRoutes(app.forum, app.endpoints.forumDomain);
    // The harness signs in as user 1.
    serveComposedThreads(app.forum, app.endpoints.forumDomain, composer, nullptr,
                         FakeThreadAuthor{u"1"_s, u"100001"_s, u"作者"_s, QString()});
    app.signIn();
    app.identity.update(app.session.get(), nullptr, &resolver);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString picturePath = dir.filePath(u"截图.png"_s);
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(picturePath));
    ComposerAttachment attachment;
    attachment.id = u"image-attachment-1"_s;
    attachment.type = ComposerAttachmentType::image;
    attachment.localPath = picturePath;
    VizuComposerImageUploadService uploads(*app.session, *app.httpClient);
    const ComposerAttachment uploaded = runTask(uploads.uploadImage(attachment));
    const QString pictureUrl = uploaded.remoteUrl.value_or(QString());
    QVERIFY(pictureUrl.startsWith(u"http://pic."_s));

    const QuillDelta document = QuillDelta::fromJsonString(kDocument.arg(pictureUrl));
    const HtmlExportService exporter;
    const QString postHtml = exporter.buildNormalizedRichTextDocument(document).toHtml();
    RichTextThreadDraft draft;
    draft.title = u"发帖再编辑的往返"_s;
    draft.deltaJson = document;
    draft.bodyHtml = postHtml;
    VizuThreadPublishService threads(*app.httpClient, *app.session);
    runTask(threads.publishRichTextThread(draft, {}));
    QCOMPARE(composer->threadOrder.size(), 1);
    const QString tid = composer->threadOrder.front();

    app.router->open(u"/thread/"_s + tid);
    auto* page = app.shownWidget<ThreadPage>(u"thread-page"_s);
    QVERIFY(page);
    QTRY_COMPARE(page->viewModel().state(), ThreadDetailState::loaded);
    QCOMPARE(page->viewModel().detail()->thread.content, postHtml);
    QVERIFY(page->body()->actions().viewModel().isOwnThread());

    // The edit page is the signed-in user's, read with the login cookies.
    const auto signedIn = AppHttpClient::withAuth(app.endpoints, app.session.get());
    const ThreadEditPostData edit =
        runTask(ThreadEditPageService(*signedIn).fetchEditPostData(tid));
    const ThreadEditRestoreResult restored = ThreadEditRestoreService().restore(edit);
    QCOMPARE(restored.tid, tid);
    QCOMPARE(restored.title, draft.title);
    // The same document: it writes the same post HTML, and its picture is the uploaded one,
    // under the id and label the restore gives.
    QCOMPARE(exporter.buildNormalizedRichTextDocument(restored.content.deltaJson).toHtml(),
             postHtml);
    QCOMPARE(restored.content.attachments.size(), 1);
    QCOMPARE(restored.content.attachments.front().remoteUrl, std::optional(pictureUrl));
    QCOMPARE(restored.content.attachments.front().label, u"图片 1"_s);

    // Without the post HTML, the JSON v3 document the forum keeps gives the same document.
    ThreadEditPostData jsonOnly = edit;
    jsonOnly.htmlV3.clear();
    jsonOnly.content.clear();
    QVERIFY(ThreadEditRestoreService().restore(jsonOnly).content.deltaJson.sameContent(
        restored.content.deltaJson));
    app.closePages();
}

QTEST_MAIN(TestComposedThreadRoundTrip)
#include "test_composed_thread_round_trip.moc"
