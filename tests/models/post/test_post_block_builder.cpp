/*
 * Runs HTML fragments through parseHtmlFragment and PostBlockBuilder and checks the blocks that
 * come out: their order and text, document formats, placement, and how the limits cut oversized
 * input. Most tests go through build(), which supplies a default PostTextStyle and testHook, and
 * then turn the result into a short string with the describe functions or inspect the
 * QTextDocument that a text block holds. Table-driven tests pair a slot with one named *_data, and
 * the two agree on column names and types. parsePostInlineStyle and the postText colour functions
 * are also called directly, without building a post. Documents are reached through raw pointers
 * into the build result, so the result stays in a named variable while they are read.
 */
#include "models/post/post_block_builder.h"
#include "models/post/post_inline_style.h"
#include "models/post/post_text_colors.h"
#include "models/post/post_text_format.h"
#include "utils/html/html_node.h"
#include "utils/html/html_parser.h"

#include <QFontDatabase>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

using namespace Qt::StringLiterals;

namespace {

// A stand-in for the post view's element rules: dice, poll spans and card-link anchors.
PostElementClaim testHook(const HtmlNode& element)
{
    // Dice become a block only when the attributes parse and hold rolled results. Otherwise the
    // element's own markup is returned as text, so the reader still sees what was posted. With
    // results "3,4", a sum of 7 gives the block "dice:2d6", while a sum of 9 shows the tag itself.
    if (element.isElement(u"dice")) {
        QMap<QString, QString> attributes;
        for (const auto& attribute : element.attributes()) {
            attributes.insert(attribute.name, attribute.value);
        }
        const auto dice = PelorandDiceEmbedData::tryFromProtocolAttributes(attributes);
        if (dice && dice->hasRolledResults()) {
            return PostElementClaim::asBlock(PostDiceContent{*dice});
        }
        return PostElementClaim::asText(element.outerHtml());
    }
    // toLongLong yields 0 for a missing or non-numeric vote id, so such a span is still claimed as
    // a poll, with id 0.
    if (element.isElement(u"span") && element.attribute(u"data-type") == u"vote") {
        return PostElementClaim::asBlock(
            PostPollContent{element.attribute(u"data-vote-id").toLongLong()});
    }
    // The claim is made wherever the anchor stands. Inside a table cell the builder is expected to
    // show the title as text instead of making a block, as the card link row in blocks_data
    // checks.
    if (element.isElement(u"a") && element.attribute(u"data-type") == u"card-link") {
        PostLinkCardContent card;
        card.data.href = element.attribute(u"href");
        card.data.title = element.textContent();
        return PostElementClaim::asBlock(card);
    }
    // An empty claim leaves the element to the builder's own rules, which is how the images,
    // tables and details in these tests are handled.
    return {};
}

PostBlockBuildResult build(const QString& html, PostBlockBuilderLimits limits = {})
{
    const auto root = parseHtmlFragment(html);
    return PostBlockBuilder(PostTextStyle(), testHook, limits).build(*root);
}

// Declared ahead because the two overloads call each other: a details block describes its summary
// and body as lists, and a list describes its blocks one by one.
QString describe(const std::vector<PostBlock>& blocks);

QString describe(const PostBlock& block)
{
    const QString kind = postBlockKindName(block.kind());
    if (block.kind() == PostBlock::Kind::details) {
        // Details are written as kind[summary|body]. An empty list describes as an empty string,
        // so a missing summary reads "details[|text:正文]" and a missing body "details[text:标题|]".
        const auto& details = std::get<PostDetailsContent>(block.content);
        return kind + (details.initiallyOpen ? QStringLiteral("(open)") : QString()) + u'[' +
               describe(details.summary) + u'|' + describe(details.body) + u']';
    }
    const QString text = block.plainText();
    // A block without text is named by its kind alone, so an image without alt text reads "image",
    // with no colon.
    return text.isEmpty() ? kind : kind + u':' + text;
}

// Blocks as "kind:text" joined by " / ", lines of text joined by "\n".
QString describe(const std::vector<PostBlock>& blocks)
{
    QStringList parts;
    for (const PostBlock& block : blocks) {
        parts.append(describe(block));
    }
    return parts.join(QStringLiteral(" / "));
}

// The block must be of the text kind, since std::get throws std::bad_variant_access for other
// content. The pointer comes from a holder inside the block and does not extend the document's
// life.
QTextDocument* documentOf(const PostBlock& block)
{
    return std::get<PostTextContent>(block.content).document.get();
}

// Gives one entry per paragraph, in document order. A paragraph without a marker adds an empty
// string, so positions in the list match paragraph numbers.
QStringList markersOf(const QTextDocument& document)
{
    QStringList markers;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        markers.append(block.blockFormat().stringProperty(postText::listMarker));
    }
    return markers;
}

// Compares the whole paragraph and returns the first match. An invalid QTextBlock comes back when
// nothing matches, and its formats read as defaults.
QTextBlock blockWithText(const QTextDocument& document, const QString& text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.text() == text) {
            return block;
        }
    }
    return {};
}

// The grid of the first table as rows joined by " | ": each cell's text where it starts, with
// "<columns>x<rows>" after a cell that spans more than one.
QString describeGrid(const QTextDocument& document)
{
    const QList<QTextFrame*> frames = document.rootFrame()->childFrames();
    const auto* table = frames.isEmpty() ? nullptr : qobject_cast<QTextTable*>(frames[0]);
    if (!table) {
        return QStringLiteral("no table");
    }
    QStringList rows;
    for (int r = 0; r < table->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // cellAt returns the same cell for each grid position a span covers, so a cell is
            // written only at its top-left corner. For a cell two columns wide at (0, 0), the
            // position (0, 1) reports column 0 and is skipped.
            if (cell.row() != r || cell.column() != c) {
                continue;
            }
            QTextCursor cursor = cell.firstCursorPosition();
            cursor.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
            QString text = cursor.selectedText();
            if (cell.columnSpan() > 1 || cell.rowSpan() > 1) {
                text += u"(%1x%2)"_s.arg(cell.columnSpan()).arg(cell.rowSpan());
            }
            // An empty cell is written as "-" so that it still counts: a row holding d and two
            // empty cells reads "d - -".
            cells.append(text.isEmpty() ? u"-"_s : text);
        }
        rows.append(cells.join(u' '));
    }
    return rows.join(u" | "_s);
}

// The text must occur in the document, because a failed search gives -1 and the cursor would then
// read the format at the very start.
QTextCharFormat formatOf(const QTextDocument& document, const QString& text)
{
    const int at = document.toPlainText().indexOf(text);
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    // A cursor reports the format of the character before it, so it is placed just after the first
    // character of the match. For text found at index 4 the position is 5.
    cursor.setPosition(at + 1);
    return cursor.charFormat();
}

} // namespace

// Qt Test runs the private slots as test functions. A slot with a matching *_data slot runs once
// per row, and a failed QCOMPARE or QVERIFY leaves the current function at once.
class TestPostBlockBuilder final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Expected values use the notation of describe(): " / " separates blocks and "\n" separates
    // paragraphs inside one text block. Neighbouring paragraphs share a block until something that
    // is not text comes between them.
    void blocks_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // Text runs
        QTest::newRow("paragraphs") << u"<p>一</p><p>二</p>"_s << u"text:一\n二"_s;
        QTest::newRow("white space collapses") << u"<p>  a \n\t b  </p>"_s << u"text:a b"_s;
        // Collapsing has to carry over element borders: the space after "a" and the one inside <b>
        // count as one, and the space at the end of <i> goes because the paragraph ends there.
        QTest::newRow("spaces across inline elements")
            << u"<p>a <b> b</b>  <i>c </i></p>"_s << u"text:a b c"_s;
        QTest::newRow("no-break space stays") << u"<p>a&nbsp;&nbsp;b</p>"_s << u"text:a  b"_s;
        // The spaces and inner line break stay, but the newline just before </pre> adds no empty
        // last line.
        QTest::newRow("pre keeps white space")
            << u"<pre>  a\n    b  c\n</pre>"_s << u"text:  a\n    b  c"_s;
        // A <br> that ends a paragraph with text adds no line, so the first paragraph gives
        // "a\nb". A paragraph holding just a <br> gives one empty line, and of the two after "c"
        // one remains visible as an empty line.
        QTest::newRow("line breaks")
            << u"<p>a<br> b<br></p><p><br></p><p>c<br><br></p>"_s << u"text:a\nb\n\nc\n"_s;
        QTest::newRow("empty paragraphs vanish")
            << u"<p></p><p> </p><div>\n</div><p>x</p>"_s << u"text:x"_s;
        QTest::newRow("text outside paragraphs") << u"前<div>中</div>后"_s << u"text:前\n中\n后"_s;
        QTest::newRow("script and style are not text")
            << u"<p>a<script>x()</script><style>p{}</style></p>"_s << u"text:a"_s;
        QTest::newRow("table cells") << u"<table><tr><th>名</th><th>值</th></tr><tr><td>a</td>"
                                        u"<td>1</td></tr></table>"_s
                                     << u"text:名\t值\na\t1"_s;
        // Images
        QTest::newRow("large image splits the text")
            << u"<p>前<img src=\"a.png\" width=\"800\" height=\"600\" alt=\"图\">后</p>"_s
            << u"text:前 / image:图 / text:后"_s;
        // Compared with the 800 by 600 row above, size decides here: the 24 by 24 image keeps the
        // text in one block and adds its alt text to the line.
        QTest::newRow("emoji-size image stays inline")
            << u"<p>笑<img src=\"e.png\" width=\"24\" height=\"24\" alt=\"[笑]\">了</p>"_s
            << u"text:笑[笑]了"_s;
        // This image has no width or height, so its size cannot be what keeps it inline.
        QTest::newRow("emoji class stays inline")
            << u"<p>a<img class=\"Emoji\" src=\"e.png\" alt=\":)\">b</p>"_s << u"text:a:)b"_s;
        // A block cannot interrupt a table cell, so an image large enough to split a paragraph
        // stays in the cell's text.
        QTest::newRow("image inside a table cell stays inline")
            << u"<table><tr><td>x<img src=\"a.png\" width=\"800\" height=\"600\" alt=\"图\">"
               u"</td></tr></table>"_s
            << u"text:x图"_s;
        // A source of nothing but white space counts as none. The skipped image does not part the
        // text either: both paragraphs stay in one block.
        QTest::newRow("image without a source shows nothing")
            << u"<p>a</p><img src=\" \"><p>b</p>"_s << u"text:a\nb"_s;
        // Embeds
        QTest::newRow("iframe becomes a link card")
            << u"<iframe src=\"https://v.example/e/1\"></iframe>"_s << u"linkCard:外部内容"_s;
        // The address comes from the nested <source>, and the fallback text inside <video> must
        // not appear beside the card.
        QTest::newRow("video source becomes a link card")
            << u"<video controls><source src=\"https://v.example/1.mp4\">旧浏览器</video>"_s
            << u"linkCard:视频"_s;
        QTest::newRow("embed without an address shows nothing")
            << u"<p>a</p><audio></audio>"_s << u"text:a"_s;
        // Claimed elements
        QTest::newRow("rolled dice")
            << u"<p>掷：<dice version=\"1\" count=\"2\" faces=\"6\" results=\"3,4\" sum=\"7\">"
               u"</dice></p>"_s
            << u"text:掷： / dice:2d6"_s;
        // The results add up to 7 while the sum says 9, so testHook falls back to the element's
        // markup. It must appear as literal characters instead of being parsed again.
        QTest::newRow("unusable dice shows its markup")
            << u"<p><dice version=\"1\" count=\"2\" faces=\"6\" results=\"3,4\" sum=\"9\">"
               u"</dice></p>"_s
            << u"text:<dice version=\"1\" count=\"2\" faces=\"6\" results=\"3,4\" "
               u"sum=\"9\"></dice>"_s;
        QTest::newRow("poll") << u"<p><span data-type=\"vote\" data-vote-id=\"7\"></span></p>"_s
                              << u"poll:7"_s;
        QTest::newRow("card link inside a table cell is a link")
            << u"<table><tr><td><a data-type=\"card-link\" href=\"https://x.example\">卡片</a>"
               u"</td></tr></table>"_s
            << u"text:卡片"_s;
        // Details
        QTest::newRow("details") << u"<details open><summary>标题</summary><p>正文</p></details>"_s
                                 << u"details(open)[text:标题|text:正文]"_s;
        QTest::newRow("details without summary")
            << u"<details><p>正文</p></details>"_s << u"details[|text:正文]"_s;
        QTest::newRow("details with only a summary")
            << u"<details><summary>标题</summary> </details>"_s << u"details[text:标题|]"_s;
        // Only a <summary> directly under <details> supplies the heading. This one sits inside a
        // <div>, so its text goes to the body.
        QTest::newRow("nested summary belongs to the body")
            << u"<details><summary>a</summary><div><summary>b</summary></div></details>"_s
            << u"details[text:a|text:b]"_s;
        QTest::newRow("second summary belongs to the body")
            << u"<details><summary>a</summary><summary>b</summary>c</details>"_s
            << u"details[text:a|text:b\nc]"_s;
        // The empty details leaves no block, yet the text before and after it stays in two blocks,
        // unlike the image without a source, where both paragraphs share one.
        QTest::newRow("empty details shows nothing")
            << u"<p>a</p><details> </details><p>b</p>"_s << u"text:a / text:b"_s;
        // Folding is not available inside a cell, so summary and body become lines of the cell's
        // text.
        QTest::newRow("details inside a table cell is text")
            << u"<table><tr><td><details><summary>s</summary>b</details></td></tr></table>"_s
            << u"text:s\nb"_s;
        QTest::newRow("blocks inside a quote")
            << u"<blockquote>引<img src=\"a.png\" width=\"800\" height=\"600\">用</blockquote>"_s
            << u"text:引 / image / text:用"_s;
    }

    void blocks()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        const PostBlockBuildResult result = build(html);
        QCOMPARE(describe(result.blocks), expected);
        // The rows are far below the default limits, so a set flag would mean that ordinary input
        // is being reported as cut.
        QVERIFY(!result.truncated);
    }

    // Expected values use the notation of describeGrid(), with columns before rows: a(2x1) is two
    // columns wide, a(1x2) is two rows high.
    void tableSpans_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << u"<tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr>"_s
                               << u"a b | c d"_s;
        // The grid needs three columns: "a" covers 0 and 1 with "b" in 2, then "c" takes 0 and "d"
        // covers 1 and 2. No cell border runs through both rows.
        QTest::newRow("spans across each other")
            << u"<tr><td colspan=2>a</td><td>b</td></tr><tr><td>c</td><td colspan=2>d</td></tr>"_s
            << u"a(2x1) b | c d(2x1)"_s;
        QTest::newRow("row span") << u"<tr><td rowspan=2>a</td><td>b</td></tr><tr><td>c</td></tr>"_s
                                  << u"a(1x2) b | c"_s;
        // The number does not fit in 32 bits, so reading it must neither fail nor ask for a giant
        // grid. With no other cell to line up with, one column is enough.
        QTest::newRow("huge span alone is one column")
            << u"<tr><td colspan=99999999999>a</td></tr>"_s << u"a"_s;
        // The span of 30 shrinks to 3, one more than the two cells of the other row, which leaves
        // an empty third position there.
        QTest::newRow("span past the other rows' cells")
            << u"<tr><td colspan=30>a</td></tr><tr><td>b</td><td>c</td></tr>"_s
            << u"a(3x1) | b c -"_s;
        QTest::newRow("short row")
            << u"<tr><td>a</td><td>b</td><td>c</td></tr><tr><td>d</td></tr>"_s
            << u"a b c | d - -"_s;
        // The span of 9 is cut to the single row that exists, so no extra rows are made and "a"
        // carries no span note.
        QTest::newRow("row span past the last row")
            << u"<tr><td rowspan=9>a</td><td>b</td></tr>"_s << u"a b"_s;
    }

    void tableSpans()
    {
        QFETCH(QString, rows);
        QFETCH(QString, expected);
        const PostBlockBuildResult result = build(u"<table>"_s + rows + u"</table>"_s);
        QCOMPARE(describeGrid(*documentOf(result.blocks[0])), expected);
    }

    void tablesShareTheGridCells()
    {
        // Six cells for the post: the first table takes four, the second one row of two, the
        // third none; what does not fit shows as lines of text.
        PostBlockBuilderLimits limits;
        // Each table needs 2 x 2 = 4 cells. After the first, 6 - 4 = 2 are left, enough for one
        // row of the second. Its row "c d" and both rows of the third then follow as tab-separated
        // lines, which is the ending checked below.
        limits.maxGridCells = 6;
        const QString table = u"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td>"
                              u"</tr></table>"_s;
        const auto result = build(table + table + table, limits);
        QTextDocument& document = *documentOf(result.blocks[0]);
        QStringList grids;
        for (QTextFrame* frame : document.rootFrame()->childFrames()) {
            if (const auto* grid = qobject_cast<QTextTable*>(frame)) {
                grids.append(u"%1x%2"_s.arg(grid->columns()).arg(grid->rows()));
            }
        }
        QCOMPARE(grids, QStringList({u"2x2"_s, u"2x1"_s}));
        QVERIFY(document.toPlainText().endsWith(u"c\td\na\tb\nc\td"_s));
    }

    void placementFollowsQuotesAndLists()
    {
        const PostBlockBuildResult result =
            build(u"<p>top</p><blockquote><p>q</p><img src=\"a.png\" width=\"900\" "
                  u"height=\"500\"></blockquote><ol start=\"3\"><li><img src=\"b.png\" "
                  u"width=\"900\" height=\"500\"></li></ol>"_s);
        // The quoted paragraph joins the text block of the one above it, but each large image is a
        // block of its own and so has to carry indent, quote rules and list marker in its
        // placement.
        QCOMPARE(describe(result.blocks), u"text:top\nq / image / image"_s);
        const PostBlockPlacement& quoted = result.blocks[1].placement;
        QVERIFY(quoted.leftIndent > 0);
        QCOMPARE(quoted.quoteRules.size(), 1);
        QVERIFY(quoted.gapBefore > 0);
        const PostBlockPlacement& listed = result.blocks[2].placement;
        // The list item holds nothing but the image, so there is no text line to show the number.
        // It travels with the image block, and counting begins at the start value 3.
        QCOMPARE(listed.listMarker, u"3."_s);
        QVERIFY(listed.quoteRules.isEmpty());
        QCOMPARE(result.blocks[0].placement.gapBefore, 0.0);
        // The text block's quoted paragraph carries its rule.
        const QTextBlock q = blockWithText(*documentOf(result.blocks[0]), u"q"_s);
        // The property is a list with one number per enclosing quote, so its size gives the quote
        // depth.
        QCOMPARE(q.blockFormat().property(postText::quoteRules).value<QList<double>>().size(), 1);
    }

    void listMarkers()
    {
        const PostBlockBuildResult result =
            build(u"<ol start=\"3\"><li>a</li><li value=\"9\">b<ul><li>c</li></ul></li></ol>"
                  u"<ol type=\"i\"><li>d</li><li>e</li></ol><ul type=\"square\"><li>f</li></ul>"_s);
        QCOMPARE(result.blocks.size(), std::size_t(1));
        const QTextDocument& document = *documentOf(result.blocks[0]);
        // Markers are kept as paragraph properties and are absent from the document's own text.
        // PostBlock::plainText() does write them, as the "• " in the long paragraph test shows.
        QCOMPARE(document.toPlainText(), u"a\nb\nc\nd\ne\nf"_s);
        // Numbering starts at 3, and value="9" overrides the 4 that would follow. The inner <ul>
        // has a hollow bullet for its deeper level, type="i" counts in roman numerals from i, and
        // type="square" picks the square bullet.
        QCOMPARE(markersOf(document),
                 (QStringList{u"3."_s, u"9."_s, u"◦"_s, u"i."_s, u"ii."_s, u"▪"_s}));
        const QTextBlock nested = blockWithText(document, u"c"_s);
        QVERIFY(nested.blockFormat().leftMargin() >
                blockWithText(document, u"b"_s).blockFormat().leftMargin());
    }

    void inlineFormats()
    {
        const PostBlockBuildResult result =
            build(u"<h2>标题</h2><p><b>粗</b><i>斜</i><u>下</u><s>删</s><code>码</code>"
                  u"<a href=\" https://x.example/t \">链</a><span style=\"color: #ff0000; "
                  u"font-size: 200px\">红</span><font color=\"blue\">蓝</font></p>"
                  u"<p style=\"text-align: center\">中</p><pre>x</pre><hr>"_s);
        const QTextDocument& document = *documentOf(result.blocks[0]);
        QCOMPARE(blockWithText(document, u"标题"_s).blockFormat().headingLevel(), 2);
        QVERIFY(formatOf(document, u"标题"_s).fontWeight() >= QFont::Bold);
        QVERIFY(formatOf(document, u"粗"_s).fontWeight() >= QFont::Bold);
        QVERIFY(formatOf(document, u"斜"_s).fontItalic());
        QVERIFY(formatOf(document, u"下"_s).fontUnderline());
        QVERIFY(formatOf(document, u"删"_s).fontStrikeOut());
        const QTextCharFormat code = formatOf(document, u"码"_s);
        QVERIFY(code.fontFixedPitch());
        // The background is recorded as a role number, not just as a colour, so it can be compared
        // without knowing the palette.
        QCOMPARE(code.intProperty(postText::backgroundRole), int(postText::ColorRole::code));
        const QTextCharFormat link = formatOf(document, u"链"_s);
        QVERIFY(link.isAnchor());
        // The href in the markup has a space on both sides, and the stored address must not.
        QCOMPARE(link.anchorHref(), u"https://x.example/t"_s);
        QCOMPARE(link.foreground().color(), PostTextStyle().colors.link);
        const QTextCharFormat red = formatOf(document, u"红"_s);
        // The colour the post asked for is kept unchanged in a property of its own, apart from the
        // foreground used for drawing, which applyColors may set differently for readability.
        QCOMPARE(red.colorProperty(postText::authorForeground), QColor(Qt::red));
        // Sizes the post asks for are kept within reason.
        QVERIFY(red.intProperty(QTextFormat::FontPixelSize) <= 2.4 * PostTextStyle().fontPixelSize);
        QCOMPARE(formatOf(document, u"蓝"_s).colorProperty(postText::authorForeground),
                 QColor(Qt::blue));
        QCOMPARE(blockWithText(document, u"中"_s).blockFormat().alignment(), Qt::AlignHCenter);
        // Header cells keep their background.
        const auto header = build(u"<table><tr><th>名</th><td>值</td></tr></table>"_s);
        // value(0) gives a null pointer when there are no child frames, and qobject_cast passes
        // null through, so the check below reports a missing table instead of crashing.
        auto* table = qobject_cast<QTextTable*>(
            documentOf(header.blocks[0])->rootFrame()->childFrames().value(0));
        QVERIFY(table);
        QCOMPARE(table->cellAt(0, 0).format().background().color(),
                 PostTextStyle().colors.tableHeaderBackground);
        QVERIFY(!table->cellAt(0, 1).format().hasProperty(QTextFormat::BackgroundBrush));
        QVERIFY(blockWithText(document, u"x"_s).blockFormat().boolProperty(postText::codeBlock));
        // The <hr> comes last in the HTML and has no text to search for, so its paragraph is found
        // by position.
        QVERIFY(document.lastBlock().blockFormat().boolProperty(postText::horizontalRule));
    }

    void inlineStyle_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<int>("bold");      // -1 unset, 0 false, 1 true
        QTest::addColumn<double>("pixels"); // 0 unset
        QTest::addColumn<double>("scale");  // 0 unset
        QTest::newRow("colours") << u"color: rgb(230, 67, 64); background-color:#0f0"_s
                                 << QColor(230, 67, 64) << QColor(0, 255, 0) << -1 << 0.0 << 0.0;
        // In an eight-digit hex colour alpha comes last, so 0x80 is the alpha here, and #abc
        // doubles each digit to aabbcc. The shorthand is searched for a colour among its other
        // parts.
        QTest::newRow("hex with alpha and shorthand")
            << u"color:#11223380;background: url(x.png) #abc no-repeat"_s
            << QColor(0x11, 0x22, 0x33, 0x80) << QColor(0xaa, 0xbb, 0xcc) << -1 << 0.0 << 0.0;
        // CSS counts 96 pixels and 72 points to the inch, so 12pt is 12 x 96 / 72 = 16 pixels. A
        // weight of 700 counts as bold.
        QTest::newRow("weights and sizes")
            << u"font-weight: 700; font-size: 12pt"_s << QColor() << QColor() << 1 << 16.0 << 0.0;
        // A percentage sets the scale and leaves the pixel size unset, since the parser does not
        // know the surrounding size. Property names match in any case, and "!important" is
        // dropped.
        QTest::newRow("relative size") << u"FONT-SIZE: 150%; font-weight: normal !important"_s
                                       << QColor() << QColor() << 0 << 0.0 << 1.5;
        QTest::newRow("garbage is ignored")
            << u"color: expression(alert(1)); font-size: -3px; : ; ;;background: transparent"_s
            << QColor() << QColor() << -1 << 0.0 << 0.0;
        // The valid "color: red;" at the front is ignored too: a style of 5,011 characters is
        // refused as a whole.
        QTest::newRow("too long is ignored")
            << (u"color: red;"_s + QString(5000, u' ')) << QColor() << QColor() << -1 << 0.0 << 0.0;
    }

    void inlineStyle()
    {
        QFETCH(QString, style);
        QFETCH(QColor, color);
        QFETCH(QColor, background);
        QFETCH(int, bold);
        QFETCH(double, pixels);
        QFETCH(double, scale);
        const PostInlineStyle parsed = parsePostInlineStyle(style);
        QCOMPARE(parsed.color.value_or(QColor()), color);
        QCOMPARE(parsed.background.value_or(QColor()), background);
        QCOMPARE(parsed.bold ? int(*parsed.bold) : -1, bold);
        QCOMPARE(parsed.fontPixelSize.value_or(0), pixels);
        QCOMPARE(parsed.fontScale.value_or(0), scale);
    }

    void postColoursStayReadable()
    {
        // Only surface and text are replaced, so the other colours remain those of the light
        // palette.
        PostTextColors dark = PostTextColors::light();
        dark.surface = QColor(0x12, 0x12, 0x16);
        dark.text = QColor(0xe4, 0xe1, 0xe6);
        // Black text asked for on a dark surface is lightened; red keeps its hue.
        const QColor black = postText::readableColor(Qt::black, dark.surface, dark.text);
        QVERIFY(black.lightnessF() > 0.45);
        const QColor red = postText::readableColor(QColor(200, 0, 0), dark.surface, dark.text);
        // Lightening must move the lightness alone. A hue of 0 is red, so mixing in another tint
        // would show here.
        QCOMPARE(red.hslHue(), 0);
        QVERIFY(red.lightnessF() > QColor(200, 0, 0).lightnessF());
        // Text on a light background the post chose gets a dark colour.
        QTextCharFormat format;
        format.setProperty(postText::authorBackground, QColor(Qt::yellow));
        postText::applyColors(format, dark);
        // The normal text colour of this palette is light and would vanish on yellow, so the
        // choice has to follow the post's background, not the surface.
        QVERIFY(format.foreground().color().lightnessF() < 0.3);
    }

    void hostileInputStaysBounded()
    {
        // Deep nesting: the parser caps the depth; indents stop growing.
        const auto quotes = build(u"<blockquote>"_s.repeated(5000) + u"x"_s);
        QCOMPARE(describe(quotes.blocks), u"text:x"_s);
        const QTextBlock deep = documentOf(quotes.blocks[0])->firstBlock();
        // There is one rule per quote level, so 5,000 nested quotes would give as many rules if
        // levels were not capped at maxIndentLevels.
        QCOMPARE(deep.blockFormat().property(postText::quoteRules).value<QList<double>>().size(),
                 PostBlockBuilderLimits().maxIndentLevels);
        // None of the details is closed, so each lies inside the one before it and a single block
        // remains at the top.
        const auto details = build(u"<details><summary>s</summary>"_s.repeated(3000) + u"x"_s);
        QCOMPARE(details.blocks.size(), std::size_t(1));

        // Many paragraphs: documents of a few thousand characters that together hold every
        // paragraph; cut with a notice once the text is longer than the limit.
        const QString many = u"<p>段落文字</p>"_s.repeated(50'000);
        const auto all = build(many);
        QVERIFY(!all.truncated);
        QVERIFY(all.blocks.size() > 1);
        int paragraphCount = 0;
        for (const PostBlock& block : all.blocks) {
            QCOMPARE(block.kind(), PostBlock::Kind::text);
            // characterCount() includes the separator that ends the last paragraph, so 16,001
            // stands for at most 16,000 characters.
            QVERIFY(documentOf(block)->characterCount() <= 16'001);
            paragraphCount += documentOf(block)->blockCount();
        }
        // Adding up the paragraphs over the documents shows that none is lost, doubled or padded
        // with an empty one where one document ends and the next begins.
        QCOMPARE(paragraphCount, 50'000);
        PostBlockBuilderLimits limits;
        limits.maxCharacters = 20'000;
        const auto paragraphs = build(many, limits);
        QVERIFY(paragraphs.truncated);
        const QString text = paragraphs.blocks.back().plainText();
        QVERIFY(text.endsWith(PostBlockBuilder::truncationNotice()));
        // The text holds 200,000 characters against a limit of 20,000. The extra 100 leave room
        // for the notice, which is added after the cut.
        QVERIFY(text.size() <= limits.maxCharacters + 100);

        // Many blocks: images beyond the limit are cut too.
        limits = {};
        limits.maxBlocks = 100;
        const auto images =
            build(u"<img src=\"a.png\" width=\"900\" height=\"500\">"_s.repeated(1000), limits);
        QVERIFY(images.truncated);
        // The one block over the limit leaves room for the notice.
        QVERIFY(images.blocks.size() <= std::size_t(limits.maxBlocks) + 1);

        // A details wrapper is a block too: one the limit stops inside does not add another.
        limits.maxBlocks = 2;
        const auto stopped =
            build(u"<p>a</p><details><summary>s</summary><p>b</p><p>c</p></details>"_s, limits);
        QVERIFY(stopped.truncated);
        // Counts the top-level blocks plus the summary and body blocks one level down, as deep as
        // this post nests. With maxBlocks at 2 the total may be 3 at most.
        std::size_t nested = 0;
        for (const PostBlock& block : stopped.blocks) {
            ++nested;
            if (const auto* inner = std::get_if<PostDetailsContent>(&block.content)) {
                nested += inner->summary.size() + inner->body.size();
            }
        }
        QVERIFY(nested <= std::size_t(limits.maxBlocks) + 1);

        // A huge table: the grid stays within the limits, the other rows follow as lines.
        const QString row = u"<tr>"_s + u"<td>c</td>"_s.repeated(60) + u"</tr>"_s;
        const auto table = build(u"<table>"_s + row.repeated(200) + u"</table>"_s);
        QTextDocument& document = *documentOf(table.blocks[0]);
        const QList<QTextFrame*> frames = document.rootFrame()->childFrames();
        QCOMPARE(frames.size(), 1);
        const auto* grid = qobject_cast<QTextTable*>(frames[0]);
        QVERIFY(grid);
        QCOMPARE(grid->columns(), PostBlockBuilderLimits().maxTableColumns);
        // The 60 by 200 table would need 12,000 cells. Columns are cut to maxTableColumns first,
        // and the number of rows then has to keep the product within maxGridCells.
        QVERIFY(grid->rows() * grid->columns() <= PostBlockBuilderLimits().maxGridCells);
        QVERIFY(grid->rows() < 200);
        QVERIFY(document.lastBlock().text().startsWith(u"c\tc"_s));

        // A table inside a table shows its cells as text.
        const auto nestedTables = build(u"<table><tr><td><table><tr><td>深</td><td>浅</td>"
                                        u"</tr></table></td></tr></table>"_s);
        QTextDocument& nestedDocument = *documentOf(nestedTables.blocks[0]);
        int grids = 0;
        // A table inside a cell would be a child frame of the outer table and not of the root, so
        // the whole frame tree is walked with an explicit stack.
        std::vector<QTextFrame*> pendingFrames{nestedDocument.rootFrame()};
        while (!pendingFrames.empty()) {
            QTextFrame* frame = pendingFrames.back();
            pendingFrames.pop_back();
            grids += qobject_cast<QTextTable*>(frame) ? 1 : 0;
            for (QTextFrame* child : frame->childFrames()) {
                pendingFrames.push_back(child);
            }
        }
        QCOMPARE(grids, 1);
        QVERIFY(nestedDocument.toPlainText().contains(u"深\t浅"_s));
    }

    void longRunsGetBreakOpportunities_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("addedBreaks");
        QTest::newRow("word of 200 letters") << u"a"_s.repeated(200) << 0;
        // A break follows about every 200 characters inside a run: 1,000 make five pieces with
        // four breaks, and a run of exactly 200 needs none.
        QTest::newRow("word of 1,000 letters") << u"a"_s.repeated(1000) << 4;
        QTest::newRow("address of 450 characters") << u"x/"_s.repeated(225) << 2;
        QTest::newRow("chinese breaks anywhere") << u"中"_s.repeated(1000) << 0;
        QTest::newRow("spaced words") << u"abcdefghi "_s.repeated(100).trimmed() << 0;
        // Length is counted in UTF-16 units: 300 emoji of two units each are 600, which makes
        // three pieces and two breaks.
        QTest::newRow("emoji pairs stay whole") << QString::fromUcs4(U"😀").repeated(300) << 2;
        QTest::newRow("marks stay on their letter") << u"é"_s.repeated(300) << 2;
    }

    // A word far wider than the view gets places to wrap that copying leaves out.
    void longRunsGetBreakOpportunities()
    {
        QFETCH(QString, text);
        QFETCH(int, addedBreaks);
        const auto result = build(u"<p>"_s + text + u"</p>"_s);
        QCOMPARE(result.blocks.size(), std::size_t(1));
        // The block's plain text must equal the input, while the document underneath holds the
        // added zero-width spaces.
        QCOMPARE(result.blocks[0].plainText(), text);
        const QString laidOut = documentOf(result.blocks[0])->toPlainText();
        QCOMPARE(laidOut.count(QChar(0x200B)), addedBreaks);
        for (qsizetype at = laidOut.indexOf(QChar(0x200B)); at >= 0;
             at = laidOut.indexOf(QChar(0x200B), at + 1)) {
            // A break needs a character after it, and that character must not be the second half
            // of a surrogate pair or a combining mark, or the break would tear one visible
            // character apart.
            QVERIFY(at + 1 < laidOut.size());
            QVERIFY(!laidOut[at + 1].isLowSurrogate() && !laidOut[at + 1].isMark());
        }
        qsizetype run = 0;
        for (const QChar c : laidOut) {
            // White space, an existing break and code units from 0x2E80 up, where Chinese text
            // lies, offer a place to wrap and restart the count. Surrogates lie in that range too,
            // so the emoji row rests on the two checks before this one.
            run = c == QChar(0x200B) || c.isSpace() || c.unicode() >= 0x2E80 ? 0 : run + 1;
            QVERIFY(run <= 202);
        }
    }

    // A paragraph too long for one document goes on in the next, as its next line.
    void longParagraphsContinueInTheNextDocument()
    {
        const QString text = u"一二三四五六七八九十"_s.repeated(5'000);
        const auto result = build(u"<ul><li>"_s + text + u"</li></ul><p>后</p>"_s);
        QVERIFY(!result.truncated);
        // The item has 50,000 characters, and three documents of 16,000 hold just 48,000, so at
        // least four are needed.
        QVERIFY(result.blocks.size() >= 4);
        QString joined;
        for (std::size_t i = 0; i < result.blocks.size(); ++i) {
            const PostBlock& block = result.blocks[i];
            QTextDocument& document = *documentOf(block);
            QVERIFY(document.characterCount() <= 16'001);
            if (block.plainText().startsWith(u"后"_s)) {
                // The paragraph after the list may start a document of its own, outside the
                // list.
                joined += u'\n' + block.plainText();
                QCOMPARE(i, result.blocks.size() - 1);
                QCOMPARE(document.firstBlock().blockFormat().leftMargin(), 0.0);
                continue;
            }
            // The bullet belongs to the start of the item. Later parts keep the same indent but
            // carry no marker, or one item would look like several.
            QCOMPARE(markersOf(document).first(), i == 0 ? u"•"_s : QString());
            QCOMPARE(document.firstBlock().blockFormat().leftMargin(),
                     documentOf(result.blocks[0])->firstBlock().blockFormat().leftMargin());
            if (i > 0) {
                // A gap here would make the continued line look like a new paragraph.
                QCOMPARE(block.placement.gapBefore, 0.0);
            }
            // Parts are joined with nothing between them, because the split falls inside one
            // paragraph. If the last paragraph shares the final document, its line break is
            // already in this text.
            joined += block.plainText();
        }
        QCOMPARE(joined, u"• "_s + text + u"\n后"_s);
    }

    // HTML of many megabytes is cut before it is parsed, and the post ends with the notice.
    void htmlPastTheLimitIsCut()
    {
        PostBlockBuilderLimits limits;
        limits.maxHtmlCharacters = 40;
        const PostBlockBuilder builder(PostTextStyle(), testHook, limits);
        const QString shortHtml = u"<p>短</p>"_s;
        QCOMPARE(builder.htmlToParse(shortHtml), shortHtml);
        QVERIFY(!builder.cutsHtml(shortHtml));

        // This is 3 + 200 = 203 UTF-16 units. A cut at exactly 40 would keep 37 units of emoji, 18
        // pairs and half of another, so the cut has to fall one unit earlier or the text would end
        // in a lone high surrogate.
        const QString longHtml = u"<p>"_s + QString::fromUcs4(U"\U0001F600").repeated(100);
        QVERIFY(builder.cutsHtml(longHtml));
        const QString cut = builder.htmlToParse(longHtml);
        QVERIFY(cut.size() <= 40);
        QVERIFY(!cut.back().isHighSurrogate());
        // The tree of the shortened HTML does not show that anything was removed, so the caller
        // passes that on in the second argument. Without it, as in the last check, the build
        // reports no truncation.
        const auto result = builder.build(*parseHtmlFragment(cut), true);
        QVERIFY(result.truncated);
        QVERIFY(result.blocks.back().plainText().endsWith(PostBlockBuilder::truncationNotice()));
        QVERIFY(!builder.build(*parseHtmlFragment(shortHtml)).truncated);
    }

    // The writing system travels as an int and is turned back into the enum by the test. Any marks
    // a row whose text must stay whatever fonts are installed.
    void lettersNoFontShapesAreReplaced_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("system");
        QTest::addColumn<QString>("replaced");
        const QString mark(QChar::ReplacementCharacter);
        QTest::newRow("latin, chinese and arabic stay")
            << u"a中\u0627"_s << int(QFontDatabase::Any) << u"a中\u0627"_s;
        // Each of the six code points gets its own replacement mark, including the vowel sign and
        // the joining sign, which do not stand alone when drawn. The Latin letters around them
        // stay.
        QTest::newRow("devanagari word")
            << u"x\u0928\u092E\u0938\u094D\u0924\u0947y"_s << int(QFontDatabase::Devanagari)
            << u"x"_s + mark.repeated(6) + u"y"_s;
        QTest::newRow("syriac beside chinese")
            << u"中\u0710"_s << int(QFontDatabase::Syriac) << u"中"_s + mark;
        // The letter takes two UTF-16 units but must become one mark, not two. \U reads exactly
        // eight hex digits, so the "b" after it is a separate letter.
        QTest::newRow("sinhala past the basic plane")
            << QString::fromUcs4(U"a\U000111E1b") << int(QFontDatabase::Sinhala)
            << u"a"_s + mark + u"b"_s;
    }

    // They would draw as missing glyphs anyway, after Qt opened every font looking for them.
    void lettersNoFontShapesAreReplaced()
    {
        QFETCH(QString, text);
        QFETCH(int, system);
        QFETCH(QString, replaced);
        const auto writingSystem = QFontDatabase::WritingSystem(system);
        // The outcome depends on the fonts of the machine running the test, so the expected text
        // is chosen at run time: unchanged if a family covers the writing system, replaced if none
        // does.
        const bool installed = writingSystem == QFontDatabase::Any ||
                               !QFontDatabase::families(writingSystem).isEmpty();
        const QString expected = installed ? text : replaced;
        QCOMPARE(describe(build(u"<p>"_s + text + u"</p>"_s).blocks), u"text:"_s + expected);
        // White space is handled differently in <pre>, so the replacement is checked there as well
        // as in a normal paragraph.
        QCOMPARE(describe(build(u"<pre>"_s + text + u"</pre>"_s).blocks), u"text:"_s + expected);
    }
};

// Text documents and the font database need a running GUI application, which this main function
// creates before the tests start. The moc output is included after it because the Q_OBJECT class
// is defined in a source file, not in a header.
QTEST_MAIN(TestPostBlockBuilder)
#include "test_post_block_builder.moc"
