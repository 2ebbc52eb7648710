/*
 * Checks what a vote span in post HTML turns into, depending on what the AppContext given to
 * postViewOptions provides. With a vote service and an image loader registered, the post holds a
 * live VoteWidget that loads from a fake forum server and grows once loaded. With an empty context
 * it holds a placeholder that still carries the vote id.
 */
#include "services/media/image_loader.h"
#include "services/vote/vote_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_vote_routes.h"
#include "utils/app_context.h"
#include "widgets/post/pelorand_html_widget.h"
#include "widgets/post/post_block_column.h"
#include "widgets/post/post_poll_placeholder.h"
#include "widgets/post/post_view_options.h"
#include "widgets/vote/vote_layout.h"
#include "widgets/vote/vote_widget.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kPost =
    u"<p>大家更想先练谁？<span data-type=\"vote\" data-vote-id=\"7880021\"></span></p>"_s;

} // namespace

class TestPostViewOptions final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pollSpansShowTheLivePoll()
    {
        // The context keeps pointers to the two services, and both are built from the fixture.
        // Locals die in reverse order, so the post goes first and the fixture last.
        FakeForumFixture forum;
        QVERIFY(forum.start());
        registerFakeVoteRoutes(forum.server(), u"vizu.test"_s);
        VoteService votes(forum.client());
        ImageLoader images(forum.endpoints());
        AppContext context;
        context.provideValue(&votes, u"VoteService"_s);
        context.provideValue(&images, u"ImageLoader"_s);

        PelorandHtmlWidget post(kPost, TextStyle(), u"thread-main:1"_s, postViewOptions(context));
        post.resize(600, post.heightForWidth(600));
        post.show();
        auto* poll = post.findChild<VoteWidget*>(u"post-vote-7880021"_s);
        QVERIFY(poll);
        QVERIFY(!post.findChild<PostPollPlaceholder*>());
        // Taken before the first wait on the event loop, while the poll has no layout view to show
        // yet.
        const int loadingHeight = post.heightForWidth(600);
        QTRY_VERIFY(poll->layoutView());
        // The column makes room for the poll once it is shown.
        QTRY_VERIFY(post.heightForWidth(600) > loadingHeight);
    }

    void withoutTheServiceThePlaceholderStays()
    {
        AppContext context;
        PelorandHtmlWidget post(kPost, TextStyle(), u"thread-main:1"_s, postViewOptions(context));
        QVERIFY(!post.findChild<VoteWidget*>());
        QCOMPARE(post.findChild<PostPollPlaceholder*>()->voteId(), qint64(7880021));
    }
};

QTEST_MAIN(TestPostViewOptions)
#include "test_post_view_options.moc"
