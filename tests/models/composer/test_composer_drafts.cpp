/*
 * Covers the value types behind the composer: how copies treat fields left out, when content is
 * worth publishing, how drafts keep content, and how server values become publish options. The
 * objects are plain values, so no event loop or network is involved.
 */
#include "models/composer/rich_text_composer_content.h"
#include "models/composer/thread_draft.h"
#include "models/composer/thread_publish_options.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Lets the enum values travel through the test data table as variants.
Q_DECLARE_METATYPE(ThreadPublishDestination)
Q_DECLARE_METATYPE(ThreadPublishVisibility)

class TestComposerDrafts final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void attachmentCopyWithCannotClear()
    {
        ComposerAttachment attachment{u"image-attachment-1-1"_s};
        attachment.remoteUrl = u"https://pic.vizu.test/a.png"_s;
        // An empty optional means "leave as it is", so it cannot remove the URL.
        const auto copy = attachment.copyWith(
            {.uploadState = ComposerUploadState::uploaded, .remoteUrl = std::nullopt});
        QCOMPARE(copy.remoteUrl, attachment.remoteUrl);
        QCOMPARE(copy.uploadState, ComposerUploadState::uploaded);
        QCOMPARE(copy.id, attachment.id);
    }

    void publishableContent()
    {
        auto content = RichTextComposerContent::empty();
        QVERIFY(!content.hasPublishableContent());
        // Blanks and line breaks alone do not count as content.
        content.deltaJson = QuillDelta::fromJsonString(u"[{\"insert\":\" \\n\\n\"}]"_s);
        QVERIFY(!content.hasPublishableContent());
        // An attachment is enough on its own, even with no text.
        QVERIFY(RichTextComposerContent::empty()
                    .copyWith({.attachments = QList<ComposerAttachment>{{u"a"_s}}})
                    .hasPublishableContent());

        const auto withHtml = content.copyWith({.bodyHtml = u"<p>x</p>"_s});
        QCOMPARE(withHtml.bodyHtml, u"<p>x</p>"_s);
        // Since nullopt keeps the old value, clearing needs its own flag, which wins over a new
        // value given with it.
        QCOMPARE(withHtml.copyWith({.bodyHtml = u"<p>y</p>"_s, .clearBodyHtml = true}).bodyHtml,
                 std::nullopt);
    }

    void draftsCarryTheContent()
    {
        const RichTextComposerContent content{
            QuillDelta::fromJsonString(u"[{\"insert\":\"a\\n\"}]"_s), {{u"x"_s}}, u"<p>a</p>"_s};
        const auto thread = RichTextThreadDraft::fromComposerContent(content, 7, u"123"_s, u"T"_s,
                                                                     788, std::nullopt);
        // The content must come back equal, with text, attachments and HTML.
        QCOMPARE(thread.composerContent(), content);
        QCOMPARE(thread.editThreadId, u"123"_s);
        QVERIFY(thread.hasPublishableContent());

        const auto reply = ReplyDraft::fromComposerContent(content, std::nullopt, std::nullopt);
        // Empty until copyWith() sets it; doing so leaves the composer content, with its own HTML,
        // untouched.
        QCOMPARE(reply.submitContent, std::nullopt);
        const auto ready = reply.copyWith(u"<p>web</p>"_s);
        QCOMPARE(ready.submitContent, u"<p>web</p>"_s);
        QCOMPARE(ready.composerContent(), content);
    }

    void publishOptionsFromServer_data()
    {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("zone");
        QTest::addColumn<ThreadPublishDestination>("destination");
        QTest::addColumn<ThreadPublishVisibility>("visibility");
        // The empty part after the comma must not spoil the match.
        QTest::newRow("theater tag with a trailing comma")
            << u"50771,"_s << QString() << 0 << ThreadPublishDestination::theater
            << ThreadPublishVisibility::publicVisible;
        // The zone alone is enough here, as there are no tags.
        QTest::newRow("theater zone")
            << QString() << u"ALL"_s << 253 << ThreadPublishDestination::theater
            << ThreadPublishVisibility::publicVisible;
        // Blanks around the range are dropped before the comparison.
        QTest::newRow("self only with blanks")
            << u" 1 , 2 "_s << u" SELF_SEE "_s << 0 << ThreadPublishDestination::mainBoard
            << ThreadPublishVisibility::selfOnly;
        // Two near misses: 507710 only begins with the tag 50771, so tags are compared whole, and
        // the range is case-sensitive, so the thread stays public.
        QTest::newRow("lower case range")
            << u"507710"_s << u"self_see"_s << 0 << ThreadPublishDestination::mainBoard
            << ThreadPublishVisibility::publicVisible;
    }

    void publishOptionsFromServer()
    {
        QFETCH(QString, tags);
        QFETCH(QString, range);
        QFETCH(int, zone);
        QFETCH(ThreadPublishDestination, destination);
        QFETCH(ThreadPublishVisibility, visibility);
        const auto options = ThreadPublishOptions::fromServerState(tags, range, zone);
        QCOMPARE(options.destination, destination);
        QCOMPARE(options.visibility, visibility);
        // Changing only the visibility must keep the destination found from the server values.
        QCOMPARE(options.copyWith(std::nullopt, ThreadPublishVisibility::selfOnly).destination,
                 destination);
    }
};

QTEST_GUILESS_MAIN(TestComposerDrafts)
#include "test_composer_drafts.moc"
