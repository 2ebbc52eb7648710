/*
 * Checks what happens to a thread body from another editor when it is opened for editing and saved
 * unchanged. Each row puts a body into one of three page fields, saves it and compares the post
 * HTML with a golden text. The result is then turned back into a page and saved again, and all
 * three written bodies must equal those of the first save. The rows concentrate on markup the
 * composer cannot hold as it stands, such as images in list items or links with refused schemes.
 */
#include "support/thread_edit_round_trip.h"

#include <QTest>

using namespace Qt::StringLiterals;
namespace round_trip = thread_edit_round_trip;

namespace {

// Names the page field that a row's body goes into, and so which reader has to understand it.
enum class Source { postHtml, webHtml, jsonV3 };

// Fills exactly one body field and leaves the other two at their defaults, so the save can only
// draw on the form under test.
ThreadEditPostData pageWith(Source source, const QString& body)
{
    ThreadEditPostData page;
    page.tid = u"1"_s;
    page.title = u"别处写的主贴"_s;
    switch (source) {
    case Source::postHtml:
        page.htmlV3 = body;
        break;
    case Source::webHtml:
        page.content = body;
        break;
    case Source::jsonV3:
        // The row holds JSON as text, but the page wants a parsed value. The other two forms are
        // stored as strings.
        page.jsonV3 = json::tryParse(body.toUtf8());
        break;
    }
    return page;
}

} // namespace

// Lets a test column carry the enum. The macro specialises a Qt template, so it has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Source)

// Threads written elsewhere (the forum's web editor, older clients) edited without a change:
// the first save keeps what the reader saw, and a second save writes what the first wrote.
class TestThreadEditForeignBodies final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void savesKeepContentAndSettle_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<QString>("body");
        // The post HTML of the first save.
        QTest::addColumn<QString>("expected");
        // Keeps the values in the order of the columns above; streaming them in another order
        // would fail the type check when the test runs.
        const auto row = [](const char* name, Source source, const QString& body,
                            const QString& expected) {
            QTest::newRow(name) << source << body << expected;
        };
        // An address starting with // gains https:. The image becomes a block of its own, followed
        // by an empty paragraph, as in the later image rows.
        row("image at a scheme-relative address", Source::postHtml,
            u"<p>看图</p><img src=\"//pic.vizu.test/u/abc.png\">"_s,
            u"<p>看图</p><div data-vizu-node=\"image\"><img src=\"https://pic.vizu.test/u/abc."
            u"png\"></div><p></p>"_s);
        // The same result from the web editor's dialect: its wrapper class and style are dropped,
        // and the address is completed in the same way.
        row("web-editor image at a scheme-relative address", Source::webHtml,
            u"<p>看图</p><div class=\"slate-image\" style=\"margin:0 auto\"><img "
            u"data-origin=\"//pic.vizu.test/u/abc.png\" src=\"//pic.vizu.test/u/abc.png\" /></div>"_s,
            u"<p>看图</p><div data-vizu-node=\"image\"><img src=\"https://pic.vizu.test/u/abc."
            u"png\"></div><p></p>"_s);
        // A list item cannot hold an image, so the list is closed before it and opened again after
        // it, giving two lists with one item each.
        row("image in a list item", Source::postHtml,
            u"<ul><li><p>step 1</p><img src=\"https://p.test/1.png\"></li><li><p>step "
            u"2</p></li></ul>"_s,
            u"<ul data-vizu-node=\"ul\"><li><p>step 1</p></li></ul><div data-vizu-node=\"ima"
            u"ge\"><img src=\"https://p.test/1.png\"></div><p></p><ul data-vizu-node=\"ul\">"
            u"<li><p>step 2</p></li></ul>"_s);
        row("web-editor image in a list item", Source::webHtml,
            u"<ul class=\"slate-ul\"><li class=\"slate-li\"><p>step 1</p><div "
            u"class=\"slate-image\" style=\"margin:0 auto\"><img "
            u"data-origin=\"https://p.test/1.png\" "
            u"src=\"https://p.test/1.png\" /></div></li><li class=\"slate-li\"><p>step "
            u"2</p></li></ul>"_s,
            u"<ul data-vizu-node=\"ul\"><li><p>step 1</p></li></ul><div data-vizu-node=\"ima"
            u"ge\"><img src=\"https://p.test/1.png\"></div><p></p><ul data-vizu-node=\"ul\">"
            u"<li><p>step 2</p></li></ul>"_s);
        // A second plain paragraph in an item becomes an item of its own.
        row("two paragraphs in a list item", Source::postHtml,
            u"<ul><li><p>step 1</p><p>more</p></li></ul>"_s,
            u"<ul data-vizu-node=\"ul\"><li><p>step 1</p></li><li><p>more</p></li></ul>"_s);
        // Each table row becomes a paragraph with its cells joined by a blank; header cells are
        // treated like the others.
        row("table", Source::postHtml,
            u"<table><tr><th>名字</th><th>等级</th></tr><tr><td>甲</td><td>80</td></tr></table>"_s,
            u"<p>名字 等级</p><p>甲 80</p>"_s);
        row("emphasis of a blank", Source::postHtml, u"<em> </em>"_s, u"<p></p>"_s);
        row("code block of one word", Source::postHtml, u"<pre> 性</pre>"_s, u"<p>性</p>"_s);
        row("note in a list", Source::postHtml, u"<ul><details></details></ul>"_s,
            u"<details><summary></summary><p></p></details><p></p>"_s);
        row("image inside a paragraph", Source::postHtml,
            u"<p><img src=\"https://p.test/1.png\"> 之</p>"_s,
            u"<div data-vizu-node=\"image\"><img src=\"https://p.test/1.png\"></div><p></p><"
            u"p>之</p>"_s);
        // The poll splits the list like an image. The choices, limit, title and type are carried
        // over, but the saved vote id is 7880099, not the 5 of the body.
        row("poll in a list item", Source::postHtml,
            u"<ul><li><p>选</p><div data-vizu-node=\"vote\" data-vote-id=\"5\" "
            u"data-vizu-data=\"{&quot;choices&quot;:[&quot;a&quot;,&quot;b&quot;],&quot;limit&"
            u"quot;:1,&quot;title&quot;:&quot;t&quot;,&quot;type&quot;:&quot;radio&quot;}\"></"
            u"div></li></ul>"_s,
            u"<ul data-vizu-node=\"ul\"><li><p>选</p></li></ul><div data-vizu-node=\"vote\" d"
            u"ata-vote-id=\"7880099\" data-vizu-data=\"{&quot;choices&quot;:[&quot;a&quot;,&"
            u"quot;b&quot;],&quot;limit&quot;:1,&quot;title&quot;:&quot;t&quot;,&quot;type&q"
            u"uot;:&quot;radio&quot;}\"></div><p></p>"_s);
        // One br ends a line, and two in a row leave an empty paragraph between 二 and 三.
        row("br lines", Source::webHtml, u"<p>一<br>二<br><br>三</p>"_s,
            u"<p>一</p><p>二</p><p></p><p>三</p>"_s);
        // The heading is cut in two around the image, and both halves keep the level and the
        // alignment.
        row("heading holding an image", Source::postHtml,
            u"<h2 style=\"text-align: center\">题<img src=\"https://p.test/2.png\">尾</h2>"_s,
            u"<h2 style=\"text-align: center\">题</h2><div data-vizu-node=\"image\"><img src="
            u"\"https://p.test/2.png\"></div><p></p><h2 style=\"text-align: center\">尾</h2>"_s);
        // The card link and the note each split the numbered list, which leaves three lists of one
        // item. The text before and after each block keeps its place in the order.
        row("card link, note and text in list items", Source::postHtml,
            u"<ol><li>a<a href=\"https://c.test/1\" data-vizu-node=\"cardLink\" "
            u"title=\"卡\">卡</a></li><li>n<details open><summary>s</summary><p>b</p></details>"
            u"after</li></ol>"_s,
            u"<ol data-vizu-node=\"ol\"><li><p>a</p></li></ol><a href=\"https://c.test/1\" t"
            u"arget=\"_blank\" title=\"卡\" data-vizu-node=\"cardLink\">卡</a><ol data-vizu-no"
            u"de=\"ol\"><li><p>n</p></li></ol><details open=\"\"><summary>s</summary><p>b</p"
            u"></details><p></p><ol data-vizu-node=\"ol\"><li><p>after</p></li></ol>"_s);
        row("JSON v3 image at a scheme-relative address", Source::jsonV3,
            u"{\"type\":\"doc\",\"content\":[{\"type\":\"paragraph\",\"content\":[{\"type\":"
            u"\"text\",\"text\":\"a\"}]},{\"type\":\"image\",\"attrs\":{\"src\":\"//pic.vizu."
            u"test/j.png\"}}]}"_s,
            u"<p>a</p><div data-vizu-node=\"image\"><img src=\"https://pic.vizu.test/j.png\""
            u"></div><p></p>"_s);
        // Text in the body that has the shape of a restore token must be saved as the plain text
        // it is, character for character.
        row("text that reads like a restore token", Source::postHtml,
            u"<p>[[pelorand-edit-embed:eyJ0eXBlIjoid2VpcmQiLCJyYXdIdG1sIjoiPGI+eDwvYj4ifQ==]]</p>"_s,
            u"<p>[[pelorand-edit-embed:eyJ0eXBlIjoid2VpcmQiLCJyYXdIdG1sIjoiPGI+eDwvYj4ifQ==]"
            u"]</p>"_s);
        // Only the link is dropped; its text joins the text before it in the same item.
        row("link with a refused scheme in a list item", Source::postHtml,
            u"<ul><li>a<a href=\"javascript:1\">卡</a></li></ul>"_s,
            u"<ul data-vizu-node=\"ul\"><li><p>a卡</p></li></ul>"_s);
        // Covers mixed case with a tab reference inside the scheme, a link within svg and a card
        // link, beside the plain forms. Each one leaves just its text.
        row("links with refused schemes", Source::postHtml,
            u"<p><a href=\"javascript:alert(document.cookie)\">x</a> <a "
            u"href=\"JaVa&#x09;Script:1\">y</a> <a href=\"data:text/html,1\">z</a></p><svg><a "
            u"href=\"vbscript:1\">w</a></svg><a data-vizu-node=\"cardLink\" "
            u"href=\"javascript:1\" title=\"卡\">卡</a>"_s,
            u"<p>x y z</p><p>w</p><p>卡</p><p></p>"_s);
        // Nesting is flattened: the deeper item and the one after it end up side by side in one
        // list.
        row("list item deeper than the item before it", Source::postHtml,
            u"<ul><ul><li>a</li></ul><li>b</li></ul>"_s,
            u"<ul data-vizu-node=\"ul\"><li><p>a</p></li><li><p>b</p></li></ul>"_s);
        // Without an address the card link dissolves into paragraphs, and the list item inside it,
        // having no list around it, becomes a paragraph too.
        row("list item inside a card link without an address", Source::postHtml,
            u"<a data-vizu-node=\"cardLink\">卡<li>项</li></a>"_s, u"<p>卡</p><p>项</p><p></p>"_s);
        // Notes do not nest here: the inner one is replaced by an emphasised line saying so,
        // inside the outer note.
        row("note inside a note inside a card link without an address", Source::postHtml,
            u"<details><summary>s</summary><a data-vizu-node=\"cardLink\"><details><summary>t</"
            u"summary><p>x</p></details></a></details>"_s,
            u"<details><summary>s</summary><p><em>[不支持嵌套折叠说明]</em></p><p></p><p></p></"
            u"details>"
            u"<p></p>"_s);
        // Links in one item stay in that item as separate paragraphs, each titled after its own
        // text. They are not merged although the address is the same.
        row("two links to one address in a list item", Source::postHtml,
            u"<ul><li><a href=\"https://l.test/\">x</a> <a href=\"https://l.test/\">t</a></li></ul>"_s,
            u"<ul data-vizu-node=\"ul\"><li><p><a href=\"https://l.test/\" target=\"_blank\" titl"
            u"e=\"x\" data-vizu-node=\"link\">x</a></p><p><a href=\"https://l.test/\" target=\"_b"
            u"lank\" title=\"t\" data-vizu-node=\"link\">t</a></p></li></ul>"_s);
        // The blank before a br stays at the end of its line, while the blank after a br is
        // dropped.
        row("lines broken by br inside a card link without an address", Source::postHtml,
            u"<a data-vizu-node=\"cardLink\">一<br>二 <br> 三<br></a>"_s,
            u"<p>一</p><p>二 </p><p>三</p><p></p>"_s);
        // A picture without an address leaves two emphasised placeholder lines. The text after it
        // starts a new paragraph without its leading blank.
        row("text after a link ending in a picture without an address", Source::postHtml,
            u"<p>看<a href=\"https://l.test/\">链<img src=\"\"></a> 之后</p>"_s,
            u"<p>看<a href=\"https://l.test/\" target=\"_blank\" title=\"链\" data-vizu-node=\"li"
            u"nk\">链</a></p><p><em>[暂不支持的内容块: "
            u"image]</em></p><p><em>恢复后的图片块缺少地址，已"
            u"按占位内容保留。</em></p><p></p><p>之后</p>"_s);
        // The emphasised link keeps the blank at the start of its text, but its title is trimmed
        // to e.
        row("links to one address with other marks in a list item", Source::postHtml,
            u"<ol><li>a<a href=\"https://l.test/\">x</a><a href=\"https://l.test/\"><em> e</em></a>"
            u"</li></ol>"_s,
            u"<ol data-vizu-node=\"ol\"><li><p>a</p><p><a href=\"https://l.test/\" "
            u"target=\"_blank\" "
            u"title=\"x\" data-vizu-node=\"link\">x</a></p><p><a href=\"https://l.test/\" "
            u"target=\"_b"
            u"lank\" title=\"e\" data-vizu-node=\"link\"><em> e</em></a></p></li></ol>"_s);
        // The blank paragraph only adds a trailing blank to the link, giving one link with the
        // text "p " and the title p.
        row("blank paragraph after a link paragraph of a list item inside a link", Source::postHtml,
            u"<p><a href=\"https://l.test/\"><li><p>p<p> </a></p>"_s,
            u"<p></p><p><a href=\"https://l.test/\" target=\"_blank\" title=\"p\" "
            u"data-vizu-node=\"l"
            u"ink\">p </a></p>"_s);
        // Here the blank stands between two links, outside both, so the paragraphs are joined as
        // t, blank, u.
        row("paragraph starting with a blank after a link paragraph inside a link",
            Source::postHtml, u"<p><a href=\"https://l.test/\"><li><p>t<p> u</a></p>"_s,
            u"<p></p><p><a href=\"https://l.test/\" target=\"_blank\" title=\"t\" "
            u"data-vizu-node=\"l"
            u"ink\">t</a> <a href=\"https://l.test/\" target=\"_blank\" title=\"u\" data-vizu-node"
            u"=\"link\">u</a></p>"_s);
        // The dice tag is written out as escaped text in a paragraph of its own, with version 1
        // filled in where the body gave none.
        row("dice never rolled inside a card link without an address", Source::postHtml,
            u"<a data-vizu-node=\"cardLink\">甲<dice count=\"2\" faces=\"6\"></dice></a>"_s,
            u"<p>甲</p><p>&lt;dice version=\"1\" count=\"2\" faces=\"6\"&gt;&lt;/dice&gt;</p><p></p>"_s);
        row("dice never rolled in a note inside a card link without an address", Source::postHtml,
            u"<a data-vizu-node=\"cardLink\"><details><summary>s</summary>甲<dice count=\"2\" "
            u"faces=\"6\"></dice></details></a>"_s,
            u"<details><summary>s</summary><p>甲</p><p>&lt;dice version=\"1\" count=\"2\" "
            u"faces=\"6\"&gt;"
            u"&lt;/dice&gt;</p></details><p></p><p></p>"_s);
        // Having results does not change the outcome: the tag is still written as text, with the
        // results 3,4 and the sum 7 kept in it.
        row("rolled dice inside a card link without an address", Source::postHtml,
            u"<a data-vizu-node=\"cardLink\">甲<dice count=\"2\" faces=\"6\" results=\"3,4\" "
            u"sum=\"7\"></dice></a>"_s,
            u"<p>甲</p><p>&lt;dice version=\"1\" count=\"2\" faces=\"6\" results=\"3,4\" sum=\"7\""
            u"&gt;&lt;/dice&gt;</p><p></p>"_s);
        // The carriage return is a line feed in the saved address, but a blank in the title and
        // the visible text, which both fall back to the address.
        row("card link without a title whose address holds a line break", Source::postHtml,
            u"<a href=\"https://c.test/\r1\" data-vizu-node=\"cardLink\"></a>"_s,
            u"<a href=\"https://c.test/\n1\" target=\"_blank\" title=\"https://c.test/ 1\" "
            u"data-vizu-"
            u"node=\"cardLink\">https://c.test/ 1</a>"_s);
        row("blank anchor with a refused address after a link in a list item", Source::postHtml,
            u"<ul><li><a href=\"https://l.test/\">y</a><a href=\"javascript:void(0)\"> </a></li>"
            u"</ul>"_s,
            u"<ul data-vizu-node=\"ul\"><li><p><a href=\"https://l.test/\" target=\"_blank\" "
            u"title=\"y\" data-vizu-node=\"link\">y</a></p></li></ul>"_s);
        // The blank at the end of t stays inside its link, and a second one is put between the
        // links.
        row("link paragraph ending in a blank before a link paragraph inside a link",
            Source::postHtml, u"<p><a href=\"https://l.test/\"><li><p>t <p>u</a></p>"_s,
            u"<p></p><p><a href=\"https://l.test/\" target=\"_blank\" title=\"t\" "
            u"data-vizu-node=\"link\">t </a> <a href=\"https://l.test/\" target=\"_blank\" "
            u"title=\"u\" data-vizu-node=\"link\">u</a></p>"_s);
        row("paragraphs of a list item inside a link with a refused address", Source::postHtml,
            u"<li><a href=\"javascript:void(0)\"><li><p>y <p>m"_s, u"<p></p><p>y m</p>"_s);
        // Both references read as U+FFFD, so the two addresses become equal and the links merge
        // into one with the text and title 12.
        row("links whose addresses differ only by characters read as U+FFFD", Source::postHtml,
            u"<p><a href=\"https://l.test/&#0;\">1<a href=\"https://l.test/&#1;\">2"_s,
            u"<p><a href=\"https://l.test/\uFFFD\" target=\"_blank\" title=\"12\" "
            u"data-vizu-node=\"link\">12</a></p>"_s);
    }

    void savesKeepContentAndSettle()
    {
        QFETCH(Source, source);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        const auto first = round_trip::save(pageWith(source, body));
        // Only the post HTML has a golden text. The other two bodies are checked for refused
        // schemes and for staying the same on the next save.
        QCOMPARE(first.postHtml, expected);
        // The three bodies are written from one document: none publishes a refused link.
        for (const QString& saved : {first.postHtml, first.webHtml, first.jsonV3}) {
            // The search covers the whole body in any letter case, so a new row whose visible text
            // contains one of these words would fail as well.
            for (const QString& scheme : {u"javascript"_s, u"vbscript"_s, u"data:text"_s}) {
                QVERIFY2(!saved.contains(scheme, Qt::CaseInsensitive), qPrintable(saved));
            }
        }
        // The second save starts from what the first one wrote, not from the row's body, so a form
        // that drifts a little with each save is caught here.
        const auto second = round_trip::save(round_trip::pageOf(first));
        QCOMPARE(second.postHtml, first.postHtml);
        QCOMPARE(second.webHtml, first.webHtml);
        QCOMPARE(second.jsonV3, first.jsonV3);
    }
};

QTEST_GUILESS_MAIN(TestThreadEditForeignBodies)
#include "test_thread_edit_foreign_bodies.moc"
