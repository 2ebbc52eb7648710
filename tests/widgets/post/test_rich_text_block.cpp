/*
 * Drives RichTextBlock, and the selection shared by a whole post, with hand-made mouse, key and
 * menu events. The usual path is: HTML is parsed and built into post blocks, the first block's
 * document moves into a view, the view is sized by its own heightForWidth, and document positions
 * are turned into pixels to click or drag at. Results are read back as selected text, clipboard
 * text, signals or character formats. The last test builds a column of several blocks so that a
 * drag can cross from one to another.
 */
#include "models/post/post_block_builder.h"
#include "theme/app_theme.h"
#include "theme/pelorand_theme_context.h"
#include "utils/html/html_parser.h"
#include "widgets/post/pelorand_html_widget_factory.h"
#include "widgets/post/post_block_column.h"
#include "widgets/post/post_text_selection.h"
#include "widgets/post/rich_text_block.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

// The parsed tree dies when this returns, while the callers go on using the blocks, so a block
// must not point back into the tree.
std::vector<PostBlock> blocksOf(const QString& html)
{
    const auto root = parseHtmlFragment(html);
    return PostBlockBuilder(PostTextStyle()).build(*root).blocks;
}

// The HTML has to begin with text: at(0) throws when there are no blocks and std::get when the
// first is of another kind. Later blocks are dropped, so paragraphs, lists and tables used with
// this helper must land in one text block.
std::unique_ptr<RichTextBlock> textBlock(const QString& html)
{
    std::vector<PostBlock> blocks = blocksOf(html);
    auto& text = std::get<PostTextContent>(blocks.at(0).content);
    return std::make_unique<RichTextBlock>(std::move(text.document), PostTextStyle().colors);
}

// The middle of the character at a document position, in the block's coordinates.
QPoint pointOf(const RichTextBlock& view, int position, bool after = false)
{
    // The lines come from the document's current layout, so size the view before asking; a point
    // taken before a resize no longer fits the text.
    QTextDocument* document = view.document();
    const QTextBlock block = document->findBlock(position);
    const QTextLayout* layout = block.layout();
    // Document positions run through the whole document, but a QTextLayout counts from the start
    // of its own block: position 8 in a block that starts at 6 is 2 here.
    const int inBlock = position - block.position();
    const QTextLine line = layout->lineForTextPosition(inBlock);
    const QRectF rect = document->documentLayout()->blockBoundingRect(block);
    // The point lies one pixel inside the character's left edge, or with after set one pixel
    // inside its right edge. A drag from the first kind to the second therefore takes in both end
    // characters.
    const double x = line.cursorToX(after ? inBlock + 1 : inBlock);
    return QPointF(rect.left() + x + (after ? -1 : 1),
                   view.contentInset() + rect.top() + line.y() + line.height() / 2)
        .toPoint();
}

// Presses, moves once with the left button held, and releases. The end point goes through global
// coordinates back into those of the pressed widget, so it may lie outside that widget when the
// drag ends over another one.
void drag(QWidget* from, QPoint start, QWidget* to, QPoint end)
{
    QTest::mousePress(from, Qt::LeftButton, {}, start);
    const QPoint global = to->mapToGlobal(end);
    // The press grabs the mouse: moves go to the widget that took the press.
    QMouseEvent move(QEvent::MouseMove, from->mapFromGlobal(global), global, Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // Sent directly because the event has to carry the held left button; without it this would be
    // a hover and not a drag.
    QApplication::sendEvent(from, &move);
    QTest::mouseRelease(from, Qt::LeftButton, {}, from->mapFromGlobal(global));
}

} // namespace

class TestRichTextBlock final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void heightFollowsWidthAndLongAddressesWrap()
    {
        const QString url = u"https://example.com/"_s + u"a"_s.repeated(400);
        auto view = textBlock(u"<p>前文 "_s + url + u" 后文</p>"_s);
        const int wide = view->heightForWidth(2000);
        const int narrow = view->heightForWidth(200);
        QVERIFY(narrow > wide);
        // The answer for 2000 must not change because 200 was asked for in between: measuring one
        // width leaves nothing behind for the next.
        QCOMPARE(view->heightForWidth(2000), wide);
        view->resize(200, narrow);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // The unbroken address wraps inside the width instead of widening the text.
        QVERIFY(view->document()->size().width() <= 200);
        QCOMPARE(view->heightForWidth(200), narrow);
    }

    void dragSelectsAndCtrlCCopies()
    {
        auto view = textBlock(u"<p>第一段文字</p><ul><li>项目</li></ul><p>tail</p>"_s);
        view->resize(400, view->heightForWidth(400));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        const QString plain = view->document()->toPlainText();
        // Position of the last letter of "tail", three after its first. It is looked up instead of
        // counted, so it holds whatever the list adds to the text before it.
        const int last = int(plain.indexOf(u"tail"_s)) + 3;
        // Starts at position 2, past the first two characters, and ends after the final letter, so
        // the selection runs through paragraph, list item and paragraph.
        drag(view.get(), pointOf(*view, 2), view.get(), pointOf(*view, last, true));
        QVERIFY(view->hasSelection());
        QCOMPARE(view->selectedText(), u"段文字\n• 项目\ntail"_s);
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"段文字\n• 项目\ntail"_s);
    }

    void contextMenuSelectsAllAndCopies()
    {
        auto view = textBlock(u"<p>甲乙丙</p><table><tr><td>a</td><td>b</td></tr></table>"_s);
        view->resize(300, view->heightForWidth(300));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // The event returns with the menu open, so the view must show it without blocking; a menu
        // run with exec() would hold the test here.
        auto openMenu = [&] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    view->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(view.get(), &event);
            return view->findChild<QMenu*>(u"post-text-menu"_s);
        };
        QMenu* menu = openMenu();
        QVERIFY(menu);
        auto* copy = menu->findChild<QAction*>(u"post-text-copy"_s);
        // Nothing is selected yet, so there is nothing to copy.
        QVERIFY(copy && !copy->isEnabled());
        menu->findChild<QAction*>(u"post-text-select-all"_s)->trigger();
        menu->close();
        QCOMPARE(view->selectedText(), u"甲乙丙\na\tb"_s);
        // The closed menu has to be deleted before the next one opens, or the lookup by name could
        // return the old menu.
        QTRY_VERIFY(!view->findChild<QMenu*>(u"post-text-menu"_s));
        menu = openMenu();
        QVERIFY(menu->findChild<QAction*>(u"post-text-copy"_s)->isEnabled());
        menu->findChild<QAction*>(u"post-text-copy"_s)->trigger();
        menu->close();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"甲乙丙\na\tb"_s);
    }

    void clickActivatesLinksButDragDoesNot()
    {
        auto view = textBlock(u"<p>看 <a href=\"/t/1\">这个帖子</a> 吧</p>"_s);
        view->resize(400, view->heightForWidth(400));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QSignalSpy links(view.get(), &RichTextBlock::linkActivated);
        const int start = int(view->document()->toPlainText().indexOf(u"这个"_s));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, pointOf(*view, start + 1));
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.at(0).at(0).toString(), u"/t/1"_s);
        QMouseEvent hover(QEvent::MouseMove, pointOf(*view, start + 1),
                          view->mapToGlobal(pointOf(*view, start + 1)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view.get(), &hover);
        QCOMPARE(view->cursor().shape(), Qt::PointingHandCursor);
        // Begins and ends on the link itself, so the movement between press and release is what
        // tells it from a click. The count stays at the one from the click above.
        drag(view.get(), pointOf(*view, start), view.get(), pointOf(*view, start + 3));
        QCOMPARE(links.size(), 1);
        QVERIFY(view->hasSelection());
    }

    void coloursFollowTheTheme()
    {
        auto view = textBlock(u"<p>看 <a href=\"/t/1\">链接</a>，<code>代码</code></p>"_s);
        view->resize(400, view->heightForWidth(400));
        const auto dark =
            std::make_shared<const AppTheme>(buildAppTheme(AppThemeInput(), Brightness::dark));
        PelorandThemeContext::setTheme(view.get(), dark);
        // Grabbing paints the view, so colours applied as late as the paint are in the document
        // before the format is read.
        view->grab();
        QTextCursor cursor(view->document());
        // A cursor's charFormat() describes the character before it, hence the + 1: the link text
        // starts at 2, the cursor stands at 3 and reads the link's first character.
        cursor.setPosition(int(view->document()->toPlainText().indexOf(u"链接"_s)) + 1);
        QCOMPARE(cursor.charFormat().foreground().color(), dark->colorScheme.primary);
        // With its own theme taken away, the view must fall back to the scheme that
        // PelorandThemeContext finds for it.
        PelorandThemeContext::setTheme(view.get(), nullptr);
        view->grab();
        cursor.setPosition(cursor.position());
        QCOMPARE(cursor.charFormat().foreground().color(),
                 PelorandThemeContext::colorScheme(view.get()).primary);
    }

    void selectionSpansTheBlocksOfAPost()
    {
        std::vector<PostBlock> blocks =
            blocksOf(u"<p>上面一段</p><img src=\"x.png\" width=\"600\" height=\"100\">"
                     u"<p>中间</p><p>下面一段</p>"_s);
        // Text, image, text: the two paragraphs after the image share one block, which is why the
        // selection lists two text blocks further down.
        QCOMPARE(blocks.size(), std::size_t(3));
        // Declared before the factory and the column that use it, so it outlives both.
        PostTextSelection selection;
        PelorandHtmlWidgetFactory factory(0.5, 1.4);
        factory.setTextSelection(&selection);
        std::unique_ptr<PostBlockColumn> column(factory.buildColumn(blocks, nullptr));
        column->resize(400, column->heightForWidth(400));
        column->show();
        QVERIFY(QTest::qWaitForWindowExposed(column.get()));
        const QList<RichTextBlock*> texts = selection.blocks();
        QCOMPARE(texts.size(), 2);
        // In the second block positions 0 and 1 are the first paragraph and 2 is the break, so 3
        // is the first character of the last paragraph. The selection passes over the image
        // without leaving anything for it in the text.
        drag(texts[0], pointOf(*texts[0], 2), texts[1], pointOf(*texts[1], 3, true));
        QCOMPARE(selection.selectedText(), u"一段\n中间\n下"_s);
        // A new press elsewhere drops the whole selection.
        QTest::mouseClick(texts[1], Qt::LeftButton, {}, pointOf(*texts[1], 0));
        QVERIFY(!selection.hasSelection());
    }
};

QTEST_MAIN(TestRichTextBlock)
#include "test_rich_text_block.moc"
