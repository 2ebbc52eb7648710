/*
 * Drives the application's router through a harness built anew inside each test function, so no
 * navigation history passes from one test to the next. A test sends a location to the router, then
 * looks pages up by object name and compares what they hold with the router's current location.
 * The data-driven slots cover plain navigation, the two back keys and outgoing links. The others
 * follow single journeys: arguments reaching pages, the reply sheet, the gallery, list cards and
 * links that open inside the program.
 */
#include "navigation/app_link_handler.h"
#include "navigation/models/photo_gallery_route_data.h"
#include "navigation/models/thread_reply_composer_route_data.h"
#include "pages/composer/reply_composer_sheet.h"
#include "pages/message/messages_page.h"
#include "pages/message/private_message_detail_page.h"
#include "pages/settings/about_page.h"
#include "pages/settings/licenses_page.h"
#include "pages/thread/thread_list_page.h"
#include "pages/thread/thread_page.h"
#include "pages/user/me_page.h"
#include "router/route_sheet_frame.h"
#include "routes/route_error_page.h"
#include "support/ui/app_router_harness.h"
#include "utils/detach.h"
#include "viewModels/list/thread_list_view_model.h"
#include "widgets/common/tonal_icon_button.h"
#include "widgets/user/me_feature_placeholder_page.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

// Qt Test pairs slots by name: a slot ending in _data fills a table, and the slot of the same name
// without the suffix then runs once per row, reading the columns with QFETCH. Renaming one of a
// pair means renaming the other.
class TestAppRouter final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyLocation_data()
    {
        // The columns are the location to open, the object name of the page expected, the location
        // the router should report afterwards, and the error sentence, which is empty for rows
        // that open an ordinary page.
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("landsOn");
        QTest::addColumn<QString>("message");
        // An empty landsOn stands for "the location itself", so only redirects need to name a
        // target. The location doubles as the row's tag, which is why the helper takes C strings
        // and converts them from UTF-8 itself.
        const auto row = [](const char* location, const char* page, const char* landsOn = "",
                            const char* message = "") {
            const QString text = QString::fromUtf8(location);
            QTest::newRow(location)
                << text << QString::fromUtf8(page) << (*landsOn ? QString::fromUtf8(landsOn) : text)
                << QString::fromUtf8(message);
        };
        row("/", "thread-list-page");
        row("/messages", "messages-page");
        row("/messages?tab=light", "messages-page");
        // The expected location is the same text, escapes included: the router must report %20T%20
        // as it was given, not decoded or trimmed.
        row("/messages/5?title=%20T%20", "private-message-detail-page");
        row("/me", "me-page");
        row("/me/followers", "follower-list-page");
        row("/me/favorites", "user-favorites-page");
        row("/me/settings", "settings-page");
        row("/me/settings/theme-colors", "theme-colors-page");
        row("/me/settings/about", "about-page");
        row("/me/settings/advanced", "advanced-settings-page");
        row("/compose/thread", "create-thread-page");
        row("/compose/thread/edit/77", "create-thread-page");
        row("/login", "login-page");
        // Page 0 is not a parameter error like the rows further down. The thread page opens and
        // the location keeps page=0.
        row("/thread/123?page=0", "thread-page");
        row("/thread/123/reply/456", "reply-composer-sheet");
        // The gate page takes the place of the user page without a redirect, so the reported
        // location is still the one asked for.
        row("/user/12345678", "auth-required-gate-page");
        // The /mention and /message/ forms are aliases. The router ends on the /messages form and
        // carries the query along, so ?tab=private and ?title=t survive the redirect.
        row("/mention?tab=private", "messages-page", "/messages?tab=private");
        row("/mention", "messages-page", "/messages");
        row("/message/5?title=t", "private-message-detail-page", "/messages/5?title=t");
        // With no extra data there are no images to show, and the gallery answers with its own
        // page for that, not with the general error page. galleryWithImages covers the other case.
        row("/gallery", "invalid-photo-gallery-page");

        // One sentence serves the thread, reply and edit routes. The values fail after decoding
        // too: %20 is blank and 1%2F2 becomes 1/2, neither of which is a usable id. An error row
        // keeps the location that was asked for.
        const char* thread = "帖子参数无效，无法打开详情页。";
        row("/thread/%20", "route-error-page", "", thread);
        row("/thread/12a", "route-error-page", "", thread);
        row("/thread/1?onlyEuid=x", "route-error-page", "", thread);
        row("/thread/1?targetPid=1%2F2", "route-error-page", "", thread);
        row("/thread/1/reply/x", "route-error-page", "", thread);
        row("/compose/thread/edit/..", "route-error-page", "", thread);
        // An eight-digit id with no idType reached the gate above, while ten digits are refused.
        // Naming an idType does not rescue a value: abc fails as euid, and 12345678 fails as uid.
        const char* user = "用户参数无效，无法打开主页。";
        row("/user/1234567890", "route-error-page", "", user);
        row("/user/abc?idType=euid", "route-error-page", "", user);
        row("/user/12345678?idType=uid", "route-error-page", "", user);
        const char* conversation = "私信参数无效，无法打开会话。";
        // Zero is refused as well as text. The alias /message/0 shows the error under its own
        // location, so a bad id is not first rewritten to /messages/0.
        row("/messages/0", "route-error-page", "", conversation);
        row("/message/0", "route-error-page", "", conversation);
        row("/message/x", "route-error-page", "", conversation);
        row("/nowhere", "route-error-page", "", "当前页面无法打开，请稍后再试。");
    }

    void everyLocation()
    {
        QFETCH(QString, location);
        QFETCH(QString, page);
        QFETCH(QString, landsOn);
        QFETCH(QString, message);
        AppRouterHarness app;
        app.router->go(location);
        // There is no waiting here: the page has to be up by the time go returns. On failure the
        // message prints where the router really went.
        QVERIFY2(app.shown(page), qPrintable(app.router->currentLocation()));
        QCOMPARE(app.router->currentLocation(), landsOn);
        // Only error rows carry a sentence. The bar title is the same for them all, whatever the
        // reason, so it is written here and not in the table.
        if (!message.isEmpty()) {
            auto* error = app.shownWidget<RouteErrorPage>(QStringLiteral("route-error-page"));
            QCOMPARE(error->message(), message);
            QCOMPARE(error->findChild<QLabel*>(QStringLiteral("page-app-bar-title"))->text(),
                     QStringLiteral("页面无法打开"));
        }
    }

    // A page shown over another outside the router (the licences over the about page, the
    // drafts placeholder over the me page) takes back the way the router's pages do: one back
    // closes one page.
    void pagesOverPagesCloseOnePageAtATime_data()
    {
        // The key travels through the table as an int and is cast back to Qt::Key when it is
        // pressed.
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers();
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier);
    }

    // Each half opens a page that the router does not know of on top of one that it does. The
    // first press must close only the upper page and leave the location alone; in the first half a
    // second press then has to move the router.
    void pagesOverPagesCloseOnePageAtATime()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        AppRouterHarness app;
        app.router->go(QStringLiteral("/me/settings"));
        QObject scope;
        // The push is detached instead of awaited, so the test can go on while the about page is
        // open, and polls until it is shown. Starting from /me/settings gives the last back press
        // a known place to land.
        detach(app.router->push(QStringLiteral("/me/settings/about")), &scope,
               QStringLiteral("open the about page"));
        QTRY_VERIFY(app.shown(QStringLiteral("about-page")));
        auto* about = app.shownWidget<AboutPage>(QStringLiteral("about-page"));
        QVERIFY(about);
        about->findChild<QPushButton*>(QStringLiteral("about-licenses-button"))->click();
        // The page may be deleted or merely hidden when it closes. QPointer turns null on
        // deletion, so the check after the key press can accept either without touching a dead
        // widget.
        QPointer<LicensesPage> licenses = about->licensesPage();
        QVERIFY(licenses && licenses->isVisible());
        // The key goes to a widget inside the covering page, so that page gets the chance to take
        // it before the about page beneath.
        QTest::keyClick(licenses->backButton(), Qt::Key(key), modifiers);
        QTRY_VERIFY(!licenses || !licenses->isVisible());
        QVERIFY(app.shown(QStringLiteral("about-page")));
        // Opening and closing the licences page never showed in the location, which is why it has
        // to be compared here: a back that also popped the router would already read /me/settings.
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/me/settings/about"));
        QTest::keyClick(about, Qt::Key(key), modifiers);
        QTRY_COMPARE(app.router->currentLocation(), QStringLiteral("/me/settings"));

        app.router->go(QStringLiteral("/me"));
        auto* me = app.shownWidget<MePage>(QStringLiteral("me-page"));
        QVERIFY(me);
        QTest::mouseClick(me->findChild<QWidget*>(QStringLiteral("me-feature-drafts")),
                          Qt::LeftButton);
        QPointer<MeFeaturePlaceholderPage> drafts = me->placeholderPage();
        QVERIFY(drafts && drafts->isVisible());
        // The same press on the drafts placeholder must leave /me in place. The me page is reached
        // by go here, and no second press follows.
        QTest::keyClick(drafts->backButton(), Qt::Key(key), modifiers);
        QTRY_VERIFY(!drafts || !drafts->isVisible());
        QVERIFY(app.shown(QStringLiteral("me-page")));
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/me"));
    }

    void unknownLocationsShowTheRoutersText()
    {
        AppRouterHarness app;
        app.router->go(QStringLiteral("/nowhere"));
        // A plain find does not promise that the widget is on screen, so visibility is checked
        // separately. The text is the router's own and quotes the location, next to the general
        // sentence that everyLocation checks.
        auto* details = app.find<QLabel>(QStringLiteral("route-error-details"));
        QVERIFY(details->isVisible());
        QCOMPARE(details->text(), QStringLiteral("No route for location: /nowhere"));

        // The home button goes to the thread list.
        QTest::mouseClick(app.find<QWidget>(QStringLiteral("route-error-home-button")),
                          Qt::LeftButton);
        QVERIFY(app.shown(QStringLiteral("thread-list-page")));
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/"));
    }

    void pagesGetTheirArguments()
    {
        AppRouterHarness app;
        // Traced through: " 123 " is trimmed to 123, page=abc falls back to 1, and " 9 " is
        // trimmed to 9. onlyEuid is absent and must come out as no value, not as an empty string.
        app.router->go(
            QStringLiteral("/thread/%20123%20?page=abc&targetPid=%209%20&onlyPuid=12345678"));
        auto* thread = app.shownWidget<ThreadPage>(QStringLiteral("thread-page"));
        QCOMPARE(thread->tid(), QStringLiteral("123"));
        QCOMPARE(thread->page(), 1);
        QCOMPARE(thread->targetPid(), QStringLiteral("9"));
        QCOMPARE(thread->onlyEuid(), std::nullopt);
        QCOMPARE(thread->onlyPuid(), QStringLiteral("12345678"));

        // A blank onlyEuid counts as absent, unlike onlyEuid=x, which everyLocation expects to be
        // an error. The page is looked up again because the earlier pointer belongs to the
        // previous navigation.
        app.router->go(QStringLiteral("/thread/5?page=3&onlyEuid=%20"));
        thread = app.shownWidget<ThreadPage>(QStringLiteral("thread-page"));
        QCOMPARE(thread->page(), 3);
        QCOMPARE(thread->onlyEuid(), std::nullopt);

        app.router->go(QStringLiteral("/messages?tab=private"));
        QCOMPARE(app.shownWidget<MessagesPage>(QStringLiteral("messages-page"))->tab(),
                 MentionTab::privateMessage);

        // Conversation query values stay as they are.
        app.router->go(QStringLiteral("/messages/5?title=%20T%20"));
        auto* conversation = app.shownWidget<PrivateMessageDetailPage>(
            QStringLiteral("private-message-detail-page"));
        QCOMPARE(conversation->puid(), qint64(5));
        QCOMPARE(conversation->title(), QStringLiteral(" T "));
        QCOMPARE(conversation->avatar(), std::nullopt);
        // It covers the shell; the messages branch lies below it.
        QVERIFY(!app.shown(QStringLiteral("main-shell")));
        // Although go was given just the conversation's location, popping it must uncover the
        // messages page, so the router has to have placed that page below.
        app.router->pop();
        QVERIFY(app.shown(QStringLiteral("messages-page")));
    }

    void replySheetOverTheThreadPage()
    {
        AppRouterHarness app;
        // Both locations are opened, not gone to, so the sheet stacks on the thread page and
        // closing it has somewhere to return to.
        app.router->open(QStringLiteral("/thread/1"));
        ThreadReplyComposerRouteData data;
        data.contextLabel = QStringLiteral("回复 #3");
        data.contextPreview = QStringLiteral("原文");
        // The label and preview travel beside the location as extra data; the thread id 1 and the
        // quoted post id 2 come from the path itself.
        app.router->open(QStringLiteral("/thread/1/reply/2"), data.toExtra());
        auto* sheet = app.find<ReplyComposerSheet>(QStringLiteral("reply-composer-sheet"));
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->title(), QStringLiteral("发送回复"));
        QCOMPARE(sheet->submitLabel(), QStringLiteral("发送"));
        QCOMPARE(sheet->tid(), QStringLiteral("1"));
        QCOMPARE(sheet->quotePid(), QStringLiteral("2"));
        QCOMPARE(sheet->placeholder(), QStringLiteral("写下你的回复"));
        QCOMPARE(sheet->contextLabel(), QStringLiteral("回复 #3"));
        QCOMPARE(sheet->contextPreview(), QStringLiteral("原文"));
        QVERIFY(!sheet->allowVideo());
        // The thread page stays visible under the barrier.
        QVERIFY(app.shown(QStringLiteral("thread-page")));

        // A click on the barrier dismisses the sheet.
        auto* frame = app.find<RouteSheetFrame>(QStringLiteral("route-sheet-frame"));
        // Framed as the composer's own sheet is: 12 from the area's edges, corners of 28.
        QVERIFY(frame->card()->isAncestorOf(sheet));
        // A margin of 12 on both sides makes the card 24 narrower than the frame, so a 400 wide
        // frame gives a 376 wide card. QRect::bottom() is the last row inside the rectangle, hence
        // the added 1: in a frame 600 high, bottom is 587.
        const QRect card = frame->card()->geometry();
        QCOMPARE(card.width(), frame->width() - 24);
        QCOMPARE(card.center().x(), frame->rect().center().x());
        QCOMPARE(card.bottom() + 1, frame->height() - 12);
        QCOMPARE(frame->frame().radius, std::optional<double>(28));
        // No videos on the route's sheet.
        QVERIFY(!sheet->findChild<QWidget*>(QStringLiteral("composer-toolbar-video-button")));
        // Finding the vote button shows that the toolbar was built, so the missing video button
        // means that it was left out and not that the toolbar is empty.
        QVERIFY(sheet->findChild<QWidget*>(QStringLiteral("composer-toolbar-vote-button")));
        // The card sits at the bottom, so a point 5 pixels below the frame's top edge, halfway
        // across, is meant to hit the barrier. A card reaching that high would break this step.
        QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(frame->width() / 2, 5));
        QTRY_VERIFY(!app.find<ReplyComposerSheet>(QStringLiteral("reply-composer-sheet")));
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/thread/1"));

        // Extra data it cannot read counts as none.
        app.router->open(QStringLiteral("/thread/1/reply/2"), QVariant(5));
        // An int is not the data the route expects, and the sheet must show the same default label
        // as it does with no extra at all.
        QCOMPARE(
            app.find<ReplyComposerSheet>(QStringLiteral("reply-composer-sheet"))->contextLabel(),
            QStringLiteral("回复该内容"));
        // Its close button pops it.
        QTest::mouseClick(
            app.shownWidget<QAbstractButton>(QStringLiteral("reply-composer-close-button")),
            Qt::LeftButton);
        QTRY_COMPARE(app.router->currentLocation(), QStringLiteral("/thread/1"));

        // Without an extra: the default label, no video action.
        app.router->open(QStringLiteral("/thread/1/reply/2"));
        auto* bare = app.shownWidget<ReplyComposerSheet>(QStringLiteral("reply-composer-sheet"));
        QVERIFY(bare);
        QCOMPARE(bare->contextLabel(), QStringLiteral("回复该内容"));
        // The label has a default but the preview does not: without extra data it stays without a
        // value.
        QCOMPARE(bare->contextPreview(), std::nullopt);
        QVERIFY(!bare->findChild<QWidget*>(QStringLiteral("composer-toolbar-video-button")));
    }

    void galleryWithImages()
    {
        AppRouterHarness app;
        PhotoGalleryRouteData data;
        // One address is enough for the real gallery page; the same location without extra data
        // gives the invalid one in everyLocation.
        data.imageUrls = {QStringLiteral("https://img.test/1.png")};
        app.router->open(QStringLiteral("/gallery"), data.toExtra());
        QVERIFY(app.shown(QStringLiteral("photo-gallery-page")));
    }

    void listCardAndPinnedShortcutOpenTheThread()
    {
        AppRouterHarness app;
        SingleThreadTitle row;
        row.tid = 42;
        row.title = QStringLiteral("一个帖子");
        // The fake service must hold the row before refresh runs, since the card is built from
        // what that load returns.
        app.listService->rows = {row};
        runTask(
            app.find<ThreadListPage>(QStringLiteral("thread-list-page"))->viewModel().refresh());
        QWidget* card = nullptr;
        // The card's name ends in the thread id, 42 here. The lookup is repeated until the card is
        // shown, and the assignment inside the check keeps the pointer for the click.
        QTRY_VERIFY((card = app.shownWidget(QStringLiteral("thread-title-card-42"))) != nullptr);
        QTest::mouseClick(card, Qt::LeftButton);
        QTRY_COMPARE(app.router->currentLocation(), QStringLiteral("/thread/42"));

        app.router->pop();
        QTRY_COMPARE(app.router->currentLocation(), QStringLiteral("/"));
        // With a single pinned thread, one click on the shortcut button leads straight to it.
        runTask(app.pinned->add({QStringLiteral("77"), QStringLiteral("固定的帖子")}));
        QTest::mouseClick(app.shownWidget(QStringLiteral("thread-list-pinned-shortcut-button")),
                          Qt::LeftButton);
        QTRY_COMPARE(app.router->currentLocation(), QStringLiteral("/thread/77"));
    }

    void supportedLinksOpenInTheProgram()
    {
        AppRouterHarness app;
        QWidget* context = app.find(QStringLiteral("thread-list-page"));
        // The path 123-2.html reads as thread 123, page 2. The handler returns true only when it
        // has taken the link, and then the system launcher must not have been called.
        QVERIFY(appLinkHandler::handleSupportedAppLinkTap(
            context, QStringLiteral("https://bbs.vizu.test/123-2.html")));
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/thread/123?page=2"));
        QVERIFY(app.launcher.opened.isEmpty());

        QVERIFY(!appLinkHandler::handleSupportedAppLinkTap(
            context, QStringLiteral("https://example.com/123.html")));
        // This link has the forum's host, so what makes the handler decline is the widget: it does
        // not belong to any routed window.
        QWidget unrouted;
        QVERIFY(!appLinkHandler::handleSupportedAppLinkTap(
            &unrouted, QStringLiteral("https://bbs.vizu.test/1.html")));
    }

    void otherLinksGoToTheSystemOnlyForWebAndMail_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("launched");
        QTest::newRow("https") << "https://example.com/a?b=1" << true;
        // The scheme is matched without regard to case.
        QTest::newRow("http") << "HTTP://example.com/" << true;
        QTest::newRow("mailto") << "mailto:someone@example.com" << true;
        QTest::newRow("ftp") << "ftp://example.com/file" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("custom scheme") << "vizu://thread/1" << false;
        QTest::newRow("no scheme") << "example.com/page" << false;
        // An accepted scheme is not enough for a web link; it must also name a host, and
        // http:/path has none.
        QTest::newRow("http without host") << "http:/path" << false;
    }

    void otherLinksGoToTheSystemOnlyForWebAndMail()
    {
        QFETCH(QString, link);
        QFETCH(bool, launched);
        AppRouterHarness app;
        if (!launched) {
            // Qt Test fails a test whose announced message never arrives, so the warning is
            // announced only for refused links. That also makes the warning itself a part of what
            // is checked.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral(
                                     "^Failed to open a link outside the program: the scheme")));
        }
        QWidget* context = app.find(QStringLiteral("thread-list-page"));
        QCOMPARE(appLinkHandler::openLinkTap(context, link), launched);
        // The return value must agree with what the launcher really received: one link or none.
        // The router stays on the start page either way.
        QCOMPARE(app.launcher.opened.size(), launched ? 1 : 0);
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/"));
    }
};

// The tests need real widgets, so this main sets up a full QApplication.
QTEST_MAIN(TestAppRouter)
#include "test_app_router.moc"
