/*
 * Checks that clicks on links and pictures inside a rendered post end up in the right place. Each
 * test builds a PelorandHtmlWidget on the thread list page of an AppRouterHarness, attaches
 * postContentNavigation, shows the widget and sends it a simulated mouse click. The result is read
 * from the harness: the router's location for targets inside the app, the launcher's opened list
 * for addresses handed outside. The widget must be sized and exposed before the click, because the
 * click point is computed from its laid-out text or pictures.
 */
#include "pages/post/post_content_navigation.h"
#include "support/ui/app_router_harness.h"
#include "widgets/post/pelorand_html_widget.h"
#include "widgets/post/post_block_column.h"
#include "widgets/post/post_picture.h"
#include "widgets/post/rich_text_block.h"

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

// Clicks the middle of the first character of the text in a post's text block.
void clickText(RichTextBlock* view, const QString& text)
{
    QTextDocument* document = view->document();
    const int position = int(document->toPlainText().indexOf(text));
    // QVERIFY returns from this helper only, so a text that is not found marks the test as failed
    // while the caller carries on with its next line.
    QVERIFY(position >= 0);
    const QTextBlock block = document->findBlock(position);
    // The index counts from the start of the document, while the layout counts from the start of
    // its block, so the block's own position is subtracted.
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    const QRectF rect = document->documentLayout()->blockBoundingRect(block);
    // Lands 2 px right of the character's left edge and halfway down its line; contentInset shifts
    // the document's y into the widget's.
    const QPoint point = QPointF(rect.left() + line.cursorToX(position - block.position()) + 2,
                                 view->contentInset() + rect.top() + line.y() + line.height() / 2)
                             .toPoint();
    QTest::mouseClick(view, Qt::LeftButton, {}, point);
}

} // namespace

class TestPostContentNavigation final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linkTaps_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("launched");
        QTest::newRow("forum thread")
            << u"https://bbs.vizu.test/123-2.html"_s << u"/thread/123?page=2"_s << QString();
        QTest::newRow("relative to the forum") << u" /456.html "_s << u"/thread/456"_s << QString();
        QTest::newRow("outside link")
            << u"https://example.com/a?b=1"_s << u"/"_s << u"https://example.com/a?b=1"_s;
        QTest::newRow("mail") << u"mailto:someone@example.com"_s << u"/"_s
                              << u"mailto:someone@example.com"_s;
        QTest::newRow("script") << u"javascript:alert(1)"_s << u"/"_s << QString();
        QTest::newRow("local file") << u"file:///etc/passwd"_s << u"/"_s << QString();
    }

    void linkTaps()
    {
        QFETCH(QString, href);
        QFETCH(QString, location);
        QFETCH(QString, launched);
        AppRouterHarness app;
        QWidget* page = app.find(u"thread-list-page"_s);
        auto* view = new PelorandHtmlWidget(u"<p>看 <a href=\""_s + href + u"\">链接</a></p>"_s,
                                            TextStyle(), u"thread-main:1"_s, page);
        postContentNavigation::attach(view);
        view->resize(400, view->heightForWidth(400));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // Only the script and local file rows expect neither a move nor a launch. The warning has
        // to be announced before the click, and QTest fails the row if it never comes, so the
        // refusal itself is checked too.
        if (launched.isEmpty() && location == u"/"_s) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Refused a post link"_s));
        }
        clickText(view->findChild<RichTextBlock*>(), u"链接"_s);
        QTRY_COMPARE(app.router->currentLocation(), location);
        QCOMPARE(app.launcher.opened.size(), launched.isEmpty() ? 0 : 1);
        if (!launched.isEmpty()) {
            QCOMPARE(app.launcher.opened.constFirst(), QUrl(launched));
        }
    }

    void imageTapsOpenTheGallery()
    {
        AppRouterHarness app;
        QWidget* page = app.find(u"thread-list-page"_s);
        auto* view =
            new PelorandHtmlWidget(u"<img src=\"http://pic.vizu.test/a.png\" width=\"200\" "
                                   u"height=\"100\"><img src=\"//pic.vizu.test/b.png\" "
                                   u"width=\"200\" height=\"100\">"_s,
                                   TextStyle(), u"thread-main:1"_s, page);
        postContentNavigation::attach(view);
        view->resize(400, view->heightForWidth(400));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        const QList<PostPicture*> images = view->pictures();
        QCOMPARE(images.size(), 2);
        // The pictures' rectangles are in the view's coordinates, so the click goes to the view
        // itself, 10 px inside the second picture.
        QTest::mouseClick(view, Qt::LeftButton, {}, images[1]->rect().topLeft() + QPoint(10, 10));
        QTRY_VERIFY(app.router->currentLocation().startsWith(u"/gallery"_s));
    }
};

QTEST_MAIN(TestPostContentNavigation)
#include "test_post_content_navigation.moc"
