/*
 * Table-driven Qt tests of how a stored forum post is turned back into an editor document. A case
 * fills a ThreadEditPostData from HTML and JSON texts, hands it to the restore service and
 * compares a text form of the result: the delta operations, the failure sentence or the poll.
 * Small builders at the top write the JSON v3 input, from one paragraph to trees thousands of
 * levels deep. Besides the choice of the body's source, the cases cover polls, result fields and
 * publish options. The test class has no fields, so no case depends on another having run.
 */
#include "services/composer/thread_edit_restore_service.h"
#include "support/delta_description.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Reported when HTML, content and JSON v3 are all blank or empty. The next sentence is for JSON v3
// that is present but gives no document while there is no HTML. bodySource_data() has rows for
// both.
const QString kMissingBody = u"编辑页缺少正文内容，暂时无法恢复。"_s;
const QString kNoRestorableBody = u"编辑页缺少可恢复的正文结构，暂时无法恢复。"_s;
const QString kRejected = u"rejected"_s;

// An empty text gives an empty object, which is how a row says that the post has no JSON v3.
Json parsed(const QString& text)
{
    return text.isEmpty() ? Json::object() : json::parse(text.toUtf8());
}

// "~" as an escaped quote, for JSON texts inside JSON.
QString escapedQuotes(QString text)
{
    // Each ~ becomes a backslash and a quote, so a row can write {~type~:~image~} where the result
    // holds JSON text inside a JSON string. The whole text is replaced, so a row using this must
    // hold no ~ of its own.
    return text.replace(u'~', u"\\\""_s);
}

// {"type": "doc", "content": [nodes]}
QString doc(const QString& nodes)
{
    // The nodes are pasted in as written and need their own commas. Nothing is checked here: the
    // text is read only once parsed() gets it.
    return uR"({"type":"doc","content":[)"_s + nodes + u"]}"_s;
}

// Goes through the JSON writer instead of pasting text, so quotes in the text, as in the dice row,
// come out escaped. The empty textAlign has to restore as no alignment at all.
QString paragraph(const QString& text)
{
    Json run = Json{{"type", "text"}, {"text", json::toStd(text)}};
    return json::dumpToString(Json{{"type", "paragraph"},
                                   {"attrs", Json{{"textAlign", ""}}},
                                   {"content", Json::array({std::move(run)})}});
}

// The tid is fixed because resultFields() compares it. Fields not set here keep their defaults,
// and tests that need them set them afterwards.
ThreadEditPostData postData(const QString& htmlV3, const QString& jsonV3,
                            const QString& content = QString())
{
    ThreadEditPostData data;
    data.tid = u"62810007"_s;
    data.htmlV3 = htmlV3;
    data.content = content;
    data.jsonV3 = parsed(jsonV3);
    return data;
}

// The restored document described, or the restore's failure sentence.
QString restored(const ThreadEditPostData& data)
{
    // Only the restore's own exception is turned into text, so a row can expect a document or a
    // failure in the same column. Any other exception passes through to the test.
    try {
        return describeOperations(
            ThreadEditRestoreService().restore(data).content.deltaJson.toJson());
    } catch (const ThreadEditRestoreException& error) {
        return error.message();
    }
}

// A JSON v3 document restored alone; kRejected when it gives no result.
QString restoredJsonV3(const QString& jsonV3)
{
    // HTML and content stay empty, so JSON v3 is the only possible source. Only kNoRestorableBody
    // is mapped; kMissingBody would show up as itself in a failed comparison.
    const QString result = restored(postData(QString(), jsonV3));
    return result == kNoRestorableBody ? kRejected : result;
}

// Gives "none" without a poll, otherwise the id, a space and the poll's JSON. A poll without an id
// shows "-" in its place, so a lost id cannot pass unnoticed.
QString describedVote(const std::optional<RestoredVoteData>& vote)
{
    if (!vote) {
        return u"none"_s;
    }
    return (vote->voteId ? QString::number(*vote->voteId) : u"-"_s) + u" "_s +
           json::dumpToString(vote->embedData.toJson());
}

// Returns depth + 1 notes inside one another: for 2, a note in a note in a note, the innermost
// without content. The tree grows from the inside out in a loop and is moved at each step, as a
// copy would walk everything built so far.
Json detailsNestedDeep(int depth)
{
    Json node = Json{{"type", "details"}};
    for (int i = 0; i < depth; ++i) {
        Json outer = Json{{"type", "details"}, {"content", Json::array()}};
        outer["content"].push_back(std::move(node));
        node = std::move(outer);
    }
    Json document = Json{{"type", "doc"}, {"content", Json::array()}};
    document["content"].push_back(std::move(node));
    return document;
}

// The depth counts list items. For 2 the tree is ul, li, ul, li, ul: two items and three lists,
// the innermost list empty. Each round adds two levels of nodes but only one level of indent.
Json listsNestedDeep(int depth)
{
    Json list = Json{{"type", "ul"}, {"content", Json::array()}};
    for (int i = 0; i < depth; ++i) {
        Json item = Json{{"type", "li"}, {"content", Json::array()}};
        item["content"].push_back(std::move(list));
        Json outer = Json{{"type", "ul"}, {"content", Json::array()}};
        outer["content"].push_back(std::move(item));
        list = std::move(outer);
    }
    Json document = Json{{"type", "doc"}, {"content", Json::array()}};
    document["content"].push_back(std::move(list));
    return document;
}

} // namespace

// Qt Test runs the slots in the order declared. One ending in _data fills the table for the slot
// of the same name, which then runs once per row.
class TestThreadEditRestoreService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bodySource_data();
    void bodySource();
    void jsonV3Documents_data();
    void jsonV3Documents();
    void hostileJsonV3_data();
    void hostileJsonV3();
    void listsWithinTheDepthRestore();
    // Every level of a note is written into the one above as an escaped JSON text, so the
    // restore keeps notes at most two levels deep, as post HTML holds them.
    void notesBeyondTwoLevelsAreKeptAsUnsupportedBlocks();
    void voteChoice_data();
    void voteChoice();
    void pollReplacesTheFirstPollOfTheBody();
    void pollWithoutPlaceholderIsAppended();
    void resultFields();
    void publishOptions_data();
    void publishOptions();
    void malformedPollChoicesFailTheRestore();
};

// The rows below are defined after the class, so that the meta-object compiler, which
// reads raw string literals as plain ones, never has to read them.

void TestThreadEditRestoreService::bodySource_data()
{
    QTest::addColumn<QString>("htmlV3");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("jsonV3");
    QTest::addColumn<QString>("expected");

    // Text and line end are two operations when they come from JSON v3, but one operation ending
    // in a line feed when they come from HTML. The expected text therefore shows which source was
    // read, beside the different words.
    const QString fromJson = uR"([{"insert":"文档"},{"insert":"\n"}])"_s;
    QTest::newRow("post HTML wins over JSON v3")
        << u"<p>网页</p>"_s << QString() << doc(paragraph(u"文档"_s))
        << uR"([{"insert":"网页\n"}])"_s;
    // The HTML is not empty but holds only white space. It must count as absent, or the content
    // field would not be read.
    QTest::newRow("blank post HTML reads the content")
        << u"  \n"_s << u"<p>旧正文</p>"_s << QString() << uR"([{"insert":"旧正文\n"}])"_s;
    QTest::newRow("HTML without operations falls back to JSON v3")
        << u"<!-- 空 -->"_s << QString() << doc(paragraph(u"文档"_s)) << fromJson;
    // Whether HTML was there decides what an empty result means: with HTML the post restores as
    // one blank line, while the rows below, without HTML, end in a failure sentence.
    QTest::newRow("nothing restorable beside HTML keeps one line")
        << u"<!-- 空 -->"_s << QString() << doc(QString()) << uR"([{"insert":"\n"}])"_s;
    // A content of one space counts as none, and the empty JSON v3 object counts as absent rather
    // than as unreadable, hence the first sentence and not the second.
    QTest::newRow("no HTML, no JSON v3") << QString() << u" "_s << QString() << kMissingBody;
    QTest::newRow("no HTML, JSON v3 rejected")
        << QString() << QString() << doc(uR"({"type":"quote"})"_s) << kNoRestorableBody;
    // This is valid JSON and would be a valid block, but the outermost type is paragraph instead
    // of doc.
    QTest::newRow("no HTML, JSON v3 not a document")
        << QString() << QString() << paragraph(u"文档"_s) << kNoRestorableBody;
}

void TestThreadEditRestoreService::bodySource()
{
    QFETCH(QString, htmlV3);
    QFETCH(QString, content);
    QFETCH(QString, jsonV3);
    QFETCH(QString, expected);
    QCOMPARE(restored(postData(htmlV3, jsonV3, content)), expected);
}

void TestThreadEditRestoreService::jsonV3Documents_data()
{
    QTest::addColumn<QString>("jsonV3");
    QTest::addColumn<QString>("expected");

    // The alignment is trimmed and lands on the line feed: in a Quill delta, attributes of a line
    // sit on its line end and attributes of text on the text.
    QTest::newRow("aligned paragraph")
        << doc(uR"({"type":"paragraph","attrs":{"textAlign":" center "},)"
               uR"("content":[{"type":"text","text":"居中"}]})"_s)
        << uR"([{"insert":"居中"},{"insert":"\n","attributes":{"align":"center"}}])"_s;
    QTest::newRow("paragraph without content or alignment")
        << doc(uR"({"type":"paragraph","attrs":{"textAlign":""}})"_s) << uR"([{"insert":"\n"}])"_s;
    // The document's type is trimmed before it is compared. A poll node's type is not, as a row of
    // voteChoice_data() shows.
    QTest::newRow("document type with spaces")
        << uR"({"type":" doc ","content":[)"_s + paragraph(u"x"_s) + u"]}"_s
        << uR"([{"insert":"x"},{"insert":"\n"}])"_s;
    QTest::newRow("heading")
        << doc(uR"({"type":"heading","attrs":{"textAlign":"right","level":2},)"
               uR"("content":[{"type":"text","text":"标题"}]})"_s)
        << uR"([{"insert":"标题"},{"insert":"\n","attributes":{"align":"right","header":2}}])"_s;
    // The level may be a number or its text; both end up as a number in the header attribute.
    QTest::newRow("heading level as text") << doc(uR"({"type":"heading","attrs":{"level":"6"}})"_s)
                                           << uR"([{"insert":"\n","attributes":{"header":6}}])"_s;
    // A null colour is left out and the other colour is trimmed, but the space after the character
    // stays, because it belongs to the text and not to an attribute.
    QTest::newRow("marks")
        << doc(uR"({"type":"paragraph","content":[{"type":"text","marks":[{"type":"bold"},)"
               uR"({"type":"textStyle","attrs":{"fontColor":" #E53935 ","backgroundColor":null}},)"
               uR"({"type":"strike"}],"text":"红 "}]})"_s)
        << uR"([{"insert":"红 ","attributes":{"bold":true,"color":"#E53935","strike":true}},)"
           uR"({"insert":"\n"}])"_s;
    QTest::newRow("background and italic underline")
        << doc(uR"({"type":"paragraph","content":[{"type":"text","marks":[{"type":"italic"},)"
               uR"({"type":"underline"},{"type":"textStyle","attrs":{"backgroundColor":"#FFF59D"}}],)"
               uR"("text":"底"}]})"_s)
        << uR"([{"insert":"底","attributes":{"italic":true,"underline":true,)"
           uR"("background":"#FFF59D"}},{"insert":"\n"}])"_s;
    QTest::newRow("empty marks")
        << doc(uR"({"type":"paragraph","content":[{"type":"text","marks":[],"text":"素"}]})"_s)
        << uR"([{"insert":"素"},{"insert":"\n"}])"_s;
    // The hard break becomes a line feed of its own without attributes, and the empty text adds no
    // operation. Four inline nodes thus give three operations, and the fourth is the end of the
    // paragraph.
    QTest::newRow("line breaks and empty texts")
        << doc(uR"({"type":"paragraph","content":[{"type":"text","text":"上"},)"
               uR"({"type":"hardBreak"},{"type":"text","text":""},{"type":"text","text":"下"}]})"_s)
        << uR"([{"insert":"上"},{"insert":"\n"},{"insert":"下"},{"insert":"\n"}])"_s;
    // A missing title falls back to the trimmed address. A title that is present but blank rejects
    // the document instead, as a row further down shows.
    QTest::newRow("link without title shows its address")
        << doc(uR"({"type":"paragraph","content":[{"type":"link",)"
               uR"("attrs":{"href":" http://bbs.vizu.test/a "}}]})"_s)
        << uR"([{"insert":"http://bbs.vizu.test/a","attributes":{"link":"http://bbs.vizu.test/a"}},)"
           uR"({"insert":"\n"}])"_s;
    QTest::newRow("link as a block")
        << doc(uR"({"type":"link","attrs":{"href":"http://bbs.vizu.test/a","title":" 看这里 "}})"_s)
        << uR"([{"insert":"看这里","attributes":{"link":"http://bbs.vizu.test/a"}},{"insert":"\n"}])"_s;
    // Markup inside a text node is not interpreted: it has to come back as the same characters and
    // not as an embed.
    QTest::newRow("dice text stays text")
        << doc(paragraph(
               u"<dice version=\"1\" count=\"1\" faces=\"6\" results=\"4\" sum=\"4\"></dice>"_s))
        << escapedQuotes(
               uR"([{"insert":"<dice version=~1~ count=~1~ faces=~6~ results=~4~ sum=~4~></dice>"},)"
               uR"({"insert":"\n"}])"_s);
    // The list type sits on the line end of each item, and the indent counts the lists around its
    // own. It is left out at 0, so 甲 and 乙 have none while 一, one list further in, has 1.
    QTest::newRow("bullet list with a nested ordered list")
        << doc(uR"({"type":"ul","content":[{"type":"li","content":[)"_s + paragraph(u"甲"_s) +
               uR"(,{"type":"ol","attrs":{"start":1},"content":[{"type":"li","content":[)"_s +
               paragraph(u"一"_s) + uR"(]}]}]},{"type":"li","content":[)"_s + paragraph(u"乙"_s) +
               u"]}]}"_s)
        << uR"([{"insert":"甲"},{"insert":"\n","attributes":{"list":"bullet"}},)"
           uR"({"insert":"一"},{"insert":"\n","attributes":{"list":"ordered","indent":1}},)"
           uR"({"insert":"乙"},{"insert":"\n","attributes":{"list":"bullet"}}])"_s;
    // The outer item has no paragraph, so its line end is written only after the nested list:
    // first the line with indent 1, then the outer one. listsWithinTheDepthRestore() relies on
    // this order.
    QTest::newRow("list item without a paragraph")
        << doc(uR"({"type":"ol","content":[{"type":"li","content":[{"type":"ul","content":[)"
               uR"({"type":"li","content":[]}]}]}]})"_s)
        << uR"([{"insert":"\n","attributes":{"list":"bullet","indent":1}},)"
           uR"({"insert":"\n","attributes":{"list":"ordered"}}])"_s;
    // A list without items still leaves one blank line, unlike a document with empty content,
    // which is rejected.
    QTest::newRow("empty list") << doc(uR"({"type":"ul","content":[]})"_s)
                                << uR"([{"insert":"\n"}])"_s;
    // Everything about a note is optional: the summary gets a default title, the body one blank
    // line, and the note starts closed.
    QTest::newRow("details without content or summary")
        << doc(uR"({"type":"details"})"_s)
        << uR"([{"insert":{"pelorand-details":{"summary":"补充说明","bodyDeltaJson":)"
           uR"([{"insert":"\n"}],"initiallyExpanded":false}}},{"insert":"\n"}])"_s;
    // One counter runs through the body and its notes, so the image inside the note is number 2.
    // Inside a note the value of an embed is a JSON text instead of an object, which is why its
    // quotes are escaped.
    QTest::newRow("images numbered across a note")
        << doc(uR"({"type":"image","attrs":{"src":"http://pic.vizu.test/a.png"}},)"
               uR"({"type":"details","attrs":{"summary":"看","open":true},"content":[)"
               uR"({"type":"image","attrs":{"src":"http://pic.vizu.test/b.png"}}]})"_s)
        << escapedQuotes(
               uR"([{"insert":{"pelorand-image-placeholder":{"attachmentId":"edit-image-1",)"
               uR"("label":"图片 1","caption":null,"sourceUrl":"http://pic.vizu.test/a.png"}}},)"
               uR"({"insert":"\n"},{"insert":{"pelorand-details":{"summary":"看","bodyDeltaJson":)"
               uR"([{"insert":{"pelorand-image-placeholder":"{~attachmentId~:~edit-image-2~,~label~:~图片 2~,~caption~:null,~sourceUrl~:~http://pic.vizu.test/b.png~}"}},)"
               uR"({"insert":"\n"}],"initiallyExpanded":true}}},{"insert":"\n"}])"_s);
    // A missing address does not reject the document. The image is kept as a placeholder whose raw
    // payload is one flat object: the type followed by the attributes.
    QTest::newRow("image without address")
        << doc(uR"({"type":"image","attrs":{"src":" "}})"_s)
        << escapedQuotes(
               uR"([{"insert":{"pelorand-unsupported-placeholder":{"originalType":"image",)"
               uR"("title":"暂不支持的内容块","message":"恢复后的图片块缺少地址，已按占位内容保留。",)"
               uR"("fallbackHtml":null,"rawPayloadJson":"{~type~:~image~,~src~:~ ~}"}}},)"
               uR"({"insert":"\n"}])"_s);
    // Each of these blocks is one embed followed by a line feed of its own. The video's controls
    // attribute is not carried over.
    QTest::newRow("video, divider and card link")
        << doc(uR"({"type":"video","attrs":{"src":"http://video.vizu.test/a.mp4",)"
               uR"("controls":"","poster":"http://video.vizu.test/a.jpg"}},{"type":"hr"},)"
               uR"({"type":"cardLink","attrs":{"href":"http://bbs.vizu.test/t","title":"卡片",)"
               uR"("target":"_self"}})"_s)
        << uR"([{"insert":{"pelorand-video-placeholder":{"attachmentId":"edit-video-1",)"
           uR"("label":"视频 1","sourceUrl":"http://video.vizu.test/a.mp4",)"
           uR"("posterUrl":"http://video.vizu.test/a.jpg"}}},{"insert":"\n"},)"
           uR"({"insert":{"divider":"hr"}},{"insert":"\n"},{"insert":{"pelorand-card-link":)"
           uR"({"title":"卡片","href":"http://bbs.vizu.test/t","target":"_self"}}},)"
           uR"({"insert":"\n"}])"_s;

    // All or nothing: one node that cannot be restored rejects the whole document.
    const QString good = paragraph(u"前"_s) + u","_s;
    // This row and the next test the document's own content. Rows that start with the good
    // paragraph put a restorable block before the bad one, so a reader that merely skipped bad
    // nodes would return 前 and fail the row.
    QTest::newRow("empty content") << doc(QString()) << kRejected;
    QTest::newRow("content not a list")
        << uR"({"type":"doc","content":{"type":"paragraph"}})"_s << kRejected;
    QTest::newRow("member not an object") << doc(good + u"\"文字\""_s) << kRejected;
    QTest::newRow("unknown block") << doc(good + uR"({"type":"blockquote"})"_s) << kRejected;
    QTest::newRow("block without type") << doc(good + uR"({"attrs":{}})"_s) << kRejected;
    // Level 6 is accepted above, so this row holds the upper end of the range.
    QTest::newRow("heading level 7")
        << doc(good + uR"({"type":"heading","attrs":{"level":7}})"_s) << kRejected;
    QTest::newRow("heading without level") << doc(good + uR"({"type":"heading"})"_s) << kRejected;
    QTest::newRow("paragraph content not a list")
        << doc(good + uR"({"type":"paragraph","content":"文字"})"_s) << kRejected;
    QTest::newRow("unknown mark")
        << doc(good + uR"({"type":"paragraph","content":[{"type":"text","text":"x",)"
                      uR"("marks":[{"type":"bold"},{"type":"code"}]}]})"_s)
        << kRejected;
    QTest::newRow("marks not a list")
        << doc(good + uR"({"type":"paragraph","content":[{"type":"text","text":"x",)"
                      uR"("marks":"bold"}]})"_s)
        << kRejected;
    QTest::newRow("mark not an object")
        << doc(good + uR"({"type":"paragraph","content":[{"type":"text","text":"x",)"
                      uR"("marks":["bold"]}]})"_s)
        << kRejected;
    // A text style needs at least one colour, and a blank one counts as none. In the marks row the
    // null background passes only because a font colour stands beside it.
    QTest::newRow("text style without colours")
        << doc(good + uR"({"type":"paragraph","content":[{"type":"text","text":"x",)"
                      uR"("marks":[{"type":"textStyle","attrs":{"fontColor":" "}}]}]})"_s)
        << kRejected;
    QTest::newRow("inline node not an object")
        << doc(good + uR"({"type":"paragraph","content":[7]})"_s) << kRejected;
    // A card link is accepted as a block of its own, as above, but not among the inline nodes of a
    // paragraph.
    QTest::newRow("inline card link")
        << doc(good + uR"({"type":"paragraph","content":[{"type":"cardLink",)"
                      uR"("attrs":{"href":"http://bbs.vizu.test/t"}}]})"_s)
        << kRejected;
    QTest::newRow("link with blank title")
        << doc(good + uR"({"type":"paragraph","content":[{"type":"link",)"
                      uR"("attrs":{"href":"http://bbs.vizu.test/t","title":"  "}}]})"_s)
        << kRejected;
    QTest::newRow("link without address")
        << doc(good + uR"({"type":"link","attrs":{"title":"看"}})"_s) << kRejected;
    QTest::newRow("list content not a list")
        << doc(good + uR"({"type":"ul","content":{}})"_s) << kRejected;
    QTest::newRow("list member not an item")
        << doc(good + uR"({"type":"ol","content":[)"_s + paragraph(u"x"_s) + u"]}"_s) << kRejected;
    // An item needs a content list, even an empty one. Paragraphs and notes differ: they may leave
    // their content out altogether.
    QTest::newRow("list item content not a list")
        << doc(good + uR"({"type":"ul","content":[{"type":"li"}]})"_s) << kRejected;
    QTest::newRow("heading inside a list item")
        << doc(good + uR"({"type":"ul","content":[{"type":"li","content":[)"
                      uR"({"type":"heading","attrs":{"level":1}}]}]})"_s)
        << kRejected;
    QTest::newRow("note content not a list")
        << doc(good + uR"({"type":"details","content":"x"})"_s) << kRejected;
    // A rejection reaches out of the note: the note is not replaced by a placeholder, the whole
    // document is given up.
    QTest::newRow("note holding an unknown block")
        << doc(good + uR"({"type":"details","content":[{"type":"table"}]})"_s) << kRejected;
}

void TestThreadEditRestoreService::jsonV3Documents()
{
    QFETCH(QString, jsonV3);
    QFETCH(QString, expected);
    QCOMPARE(restoredJsonV3(jsonV3), expected);
}

void TestThreadEditRestoreService::hostileJsonV3_data()
{
    QTest::addColumn<bool>("lists");
    QTest::addColumn<int>("depth");
    // At this depth a reader that recursed without a limit could run out of stack. The restore has
    // to answer with its failure sentence instead.
    QTest::newRow("notes 20,000 deep") << false << 20000;
    QTest::newRow("lists 20,000 deep") << true << 20000;
    // As many items as the limit itself are already too deep, because the nodes around them count
    // too. listsWithinTheDepthRestore() uses two fewer and succeeds.
    QTest::newRow("lists beyond the restore's depth, within the parser's")
        << true << ThreadEditRestoreService::kMaxJsonV3Depth;
}

void TestThreadEditRestoreService::hostileJsonV3()
{
    QFETCH(bool, lists);
    QFETCH(int, depth);
    // Built in place: copying such a value recurses once per level.
    ThreadEditPostData data;
    data.jsonV3 = lists ? listsNestedDeep(depth) : detailsNestedDeep(depth);
    // restored() takes the data by reference, so the deep value is not copied on its way into the
    // restore.
    QCOMPARE(restored(data), kNoRestorableBody);
}

void TestThreadEditRestoreService::listsWithinTheDepthRestore()
{
    ThreadEditPostData data;
    // With a limit of 10 this would build 8 items. Their indents run from none to 7, so the
    // deepest line has the limit minus 3. It is the first operation because an item without a
    // paragraph writes its nested list before its own line end.
    data.jsonV3 = listsNestedDeep(ThreadEditRestoreService::kMaxJsonV3Depth - 2);
    const QString text = restored(data);
    // The innermost list is empty; the item around it is the deepest line.
    QVERIFY2(text.startsWith(uR"([{"insert":"\n","attributes":{"list":"bullet","indent":)"_s +
                             QString::number(ThreadEditRestoreService::kMaxJsonV3Depth - 3)),
             qPrintable(text));
}

void TestThreadEditRestoreService::notesBeyondTwoLevelsAreKeptAsUnsupportedBlocks()
{
    ThreadEditPostData data;
    // If all these notes were written into one another, the escaping alone would explode: a quote
    // takes 1 character, then 2, 4, 8 and so on with each level. The size bound below catches
    // that.
    data.jsonV3 = detailsNestedDeep(200);
    const QString text = restored(data);
    QVERIFY2(text.size() < 2000, qPrintable(text));
    // The names are searched without their quotes, since those may be escaped inside a note's
    // body. These two checks also rule out a failure sentence, which would be short enough to pass
    // the size check.
    QVERIFY2(text.contains(u"pelorand-unsupported-placeholder"_s), qPrintable(text));
    QVERIFY2(text.contains(u"originalType"_s), qPrintable(text));
}

void TestThreadEditRestoreService::voteChoice_data()
{
    QTest::addColumn<QString>("jsonV3");
    QTest::addColumn<QString>("appJson");
    QTest::addColumn<QString>("expected");

    // The type radio gives a normal poll, limit becomes userOptionLimit, and without a duration
    // the deadline stays null.
    const QString exportedPoll =
        doc(paragraph(u"正文"_s) +
            uR"(,{"type":"vote","attrs":{"voteId":7880021,"limit":2,"title":"选哪个",)"
            uR"("type":"radio","choices":["甲","乙","丙"],"data-vizu-data":null}})"_s);
    const QString exportedResult =
        uR"(7880021 {"type":"normal","title":"选哪个","userOptionLimit":2,"deadlineDays":null,)"
        uR"("options":[{"text":"甲","imageUrl":null,"imageLabel":null},)"
        uR"({"text":"乙","imageUrl":null,"imageLabel":null},)"
        uR"({"text":"丙","imageUrl":null,"imageLabel":null}]})"_s;
    // The poll has no title of its own, so the title beside voteInfo is used. The id is read from
    // text, " image " is trimmed, and of the origin choices the plain text is skipped while an
    // object gives its name or else its content. The choices x and y are ignored, as the origin
    // choices gave options.
    const QString appImagePoll =
        uR"({"data":{"title":"应用标题","voteInfo":{"voteId":"12","voteType":" image ",)"
        uR"("limit":1,"duration":3,"originChoices":[{"name":"左","image":{"remoteUrl":)"
        uR"("http://pic.vizu.test/l.png"}},"跳过",{"content":"右"}],"choices":["x","y"]}}})"_s;
    const QString appImageResult =
        uR"(12 {"type":"image","title":"应用标题","userOptionLimit":1,"deadlineDays":3,)"
        uR"("options":[{"text":"左","imageUrl":"http://pic.vizu.test/l.png","imageLabel":"左"},)"
        uR"({"text":"右","imageUrl":null,"imageLabel":"右"}]})"_s;
    // Each value here needs a fallback: limit 0 becomes 1, duration 8 becomes no deadline, the
    // empty origin choices give way to choices, and the number 2 becomes text.
    const QString appNormalPoll =
        uR"({"data":{"voteInfo":{"title":"问","limit":0,"duration":8,"originChoices":[],)"
        uR"("choices":["x",2]}}})"_s;
    const QString appNormalResult =
        uR"(- {"type":"normal","title":"问","userOptionLimit":1,"deadlineDays":null,)"
        uR"("options":[{"text":"x","imageUrl":null,"imageLabel":null},)"
        uR"({"text":"2","imageUrl":null,"imageLabel":null}]})"_s;

    // Together the rows fix an order between the two sources: a JSON v3 image poll comes first,
    // then an app image poll, then a normal JSON v3 poll and last a normal app poll.
    QTest::newRow("JSON v3 poll as exported") << exportedPoll << QString() << exportedResult;
    QTest::newRow("app image poll beats a JSON v3 poll")
        << exportedPoll << appImagePoll << appImageResult;
    QTest::newRow("JSON v3 poll beats an app normal poll")
        << exportedPoll << appNormalPoll << exportedResult;
    // The %1 takes the app poll's id, which decides whether its 3 days are lent to the JSON v3
    // poll: the same id and null do, another id does not.
    const QString appNormalPollWithDeadline =
        uR"({"data":{"voteInfo":{"voteId":%1,"title":"选哪个","limit":2,"duration":3,)"
        uR"("originChoices":[{"name":"甲"},{"name":"乙"},{"name":"丙"}],"choices":[]}}})"_s;
    // Derived from the exported result so that the deadline is the only difference; title, limit
    // and options must still be those of the JSON v3 poll.
    QString exportedWithDeadline = exportedResult;
    exportedWithDeadline.replace(u"\"deadlineDays\":null"_s, u"\"deadlineDays\":3"_s);
    QTest::newRow("JSON v3 poll takes the deadline of the same app poll")
        << exportedPoll << appNormalPollWithDeadline.arg(u"7880021"_s) << exportedWithDeadline;
    QTest::newRow("app poll without an id lends its deadline")
        << exportedPoll << appNormalPollWithDeadline.arg(u"null"_s) << exportedWithDeadline;
    QTest::newRow("another app poll lends no deadline")
        << exportedPoll << appNormalPollWithDeadline.arg(u"99"_s) << exportedResult;
    QTest::newRow("app poll alone")
        << doc(paragraph(u"正文"_s)) << appNormalPoll << appNormalResult;
    // Here voteType makes it an image poll. A limit that is not a number falls back to 1, and a
    // duration of 7 is kept where 8 was dropped above. Options of an image poll carry their text
    // as the label too.
    QTest::newRow("JSON v3 image poll beats an app image poll")
        << doc(uR"({"type":"vote","attrs":{"voteType":"image","title":"图","duration":7,)"
               uR"("limit":"x","choices":[{"name":"一"},{"name":"二"}]}})"_s)
        << appImagePoll
        << uR"(- {"type":"image","title":"图","userOptionLimit":1,"deadlineDays":7,)"
           uR"("options":[{"text":"一","imageUrl":null,"imageLabel":"一"},)"
           uR"({"text":"二","imageUrl":null,"imageLabel":"二"}]})"_s;
    // Choices are a fallback only for an empty list of origin choices. Here that list has members,
    // none of which is an object, so no option is left although choices holds two.
    QTest::newRow("origin choices of texts only give no poll")
        << QString()
        << uR"({"data":{"voteInfo":{"originChoices":["a","b"],"choices":["a","b"]}}})"_s
        << u"none"_s;
    // A poll needs at least two options; with fewer it is treated as no poll at all.
    QTest::newRow("one choice gives no poll")
        << doc(uR"({"type":"vote","attrs":{"choices":["只有一个"]}})"_s) << QString() << u"none"_s;
    QTest::newRow("a poll node type is not trimmed")
        << doc(uR"({"type":" vote ","attrs":{"choices":["a","b"]}})"_s) << QString() << u"none"_s;
    // The search stops at the first poll node. As that one has no choices, there is no poll, even
    // though the second would have been usable.
    QTest::newRow("only the first poll node counts")
        << doc(uR"({"type":"vote","attrs":{}},{"type":"vote","attrs":{"choices":["a","b"]}})"_s)
        << QString() << u"none"_s;
    QTest::newRow("empty app poll info")
        << QString() << uR"({"data":{"voteInfo":{}}})"_s << u"none"_s;
}

void TestThreadEditRestoreService::voteChoice()
{
    QFETCH(QString, jsonV3);
    QFETCH(QString, appJson);
    QFETCH(QString, expected);
    ThreadEditPostData data = postData(QString(), jsonV3);
    // Set only when the row has app data, so the other rows cover a post whose appJsonV3 was left
    // at its default.
    if (!appJson.isEmpty()) {
        data.appJsonV3 = parsed(appJson);
    }
    QCOMPARE(describedVote(ThreadEditRestoreService::extractVoteData(data)), expected);
}

void TestThreadEditRestoreService::pollReplacesTheFirstPollOfTheBody()
{
    // The attribute holds JSON whose quotes are written as HTML entities. The %1 is the first
    // choice, which tells the two poll blocks apart in the result.
    const QString pollDiv =
        uR"(<div data-vizu-node="vote" data-vizu-data="{&quot;choices&quot;:[&quot;%1&quot;,&quot;b&quot;],&quot;title&quot;:&quot;t&quot;}"></div>)"_s;
    ThreadEditPostData data =
        postData(u"<p>正文</p>"_s + pollDiv.arg(u"first"_s) + pollDiv.arg(u"second"_s), QString());
    data.appJsonV3 = parsed(uR"({"data":{"voteInfo":{"voteId":5,"title":"应用",)"
                            uR"("choices":["x","y"]}}})"_s);
    const auto result = ThreadEditRestoreService().restore(data);
    // The blocks in the body carry no id, so 5 can only come from the app poll.
    QCOMPARE(result.voteId, std::optional<qint64>(5));
    const QString text = describeOperations(result.content.deltaJson.toJson());
    // The app poll takes the place of the first block, whose choice must be gone, while the second
    // block stays as it was.
    QVERIFY2(text.contains(uR"("title":"应用")"_s), qPrintable(text));
    QVERIFY2(!text.contains(u"first"_s), qPrintable(text));
    QVERIFY2(text.contains(u"second"_s), qPrintable(text));
}

void TestThreadEditRestoreService::pollWithoutPlaceholderIsAppended()
{
    ThreadEditPostData data = postData(u"<p>正文</p>"_s, QString());
    data.appJsonV3 = parsed(uR"({"data":{"voteInfo":{"title":"t","choices":["x","y"]}}})"_s);
    const auto result = ThreadEditRestoreService().restore(data);
    // An app poll without an id still goes into the body, appended after the text with its own
    // line feed, but the result then reports no id.
    QCOMPARE(result.voteId, std::nullopt);
    QCOMPARE(describeOperations(result.content.deltaJson.toJson()),
             uR"([{"insert":"正文\n"},{"insert":{"pelorand-vote-placeholder":)"
             uR"({"type":"normal","title":"t","userOptionLimit":1,"deadlineDays":null,"options":)"
             uR"([{"text":"x","imageUrl":null,"imageLabel":null},{"text":"y","imageUrl":null,)"
             uR"("imageLabel":null}]}}},{"insert":"\n"}])"_s);
}

void TestThreadEditRestoreService::resultFields()
{
    ThreadEditPostData data = postData(
        uR"(<p>图：</p><div data-vizu-node="image"><img src="http://pic.vizu.test/a.png"></div>)"_s,
        QString());
    // The outer spaces are there on purpose: unlike many other texts, the title must come back
    // untrimmed.
    data.title = u" 【剧透】标题 "_s;
    data.topicId = 790;
    const auto result = ThreadEditRestoreService().restore(data);
    QCOMPARE(result.tid, u"62810007"_s);
    QCOMPARE(result.topicId, 790);
    QCOMPARE(result.title, u" 【剧透】标题 "_s);
    QCOMPARE(result.voteId, std::nullopt);
    // The restored content is given as a delta only, even though the post itself came as HTML.
    QCOMPARE(result.content.bodyHtml, std::nullopt);
    QCOMPARE(result.content.attachments.size(), 1);
    // The id has the form that image placeholders carry as attachmentId in the JSON v3 rows, so
    // attachment and placeholder can be matched.
    QCOMPARE(result.content.attachments.front().id, u"edit-image-1"_s);
    QCOMPARE(result.content.attachments.front().remoteUrl,
             std::optional(u"http://pic.vizu.test/a.png"_s));
}

void TestThreadEditRestoreService::publishOptions_data()
{
    QTest::addColumn<QString>("tags");
    QTest::addColumn<qint64>("zoneId");
    QTest::addColumn<QString>("visibleRange");
    QTest::addColumn<QString>("tagIds");
    QTest::addColumn<bool>("theater");
    QTest::addColumn<bool>("selfOnly");

    // Either sign is enough for the theater: tag 50771 here, or zone 253 in a later row without
    // tags. The id list has a comma after each id, the last one included.
    QTest::newRow("theater tag") << uR"([{"tagId":"50771"}])"_s << qint64(0) << QString()
                                 << u"50771,"_s << true << false;
    QTest::newRow("id beside a blank tag id") << uR"([{"id":" 12 "},{"tagId":""}])"_s << qint64(0)
                                              << u"PUBLIC"_s << u"12,"_s << false << false;
    // tagId wins over id within one tag, so 5 is taken and 9 dropped; id is used only where tagId
    // is missing or blank.
    QTest::newRow("tag id before id, numbers as text")
        << uR"([{"tagId":5,"id":9},{"id":7}])"_s << qint64(1) << QString() << u"5,7,"_s << false
        << false;
    QTest::newRow("theater zone, self only")
        << u"[]"_s << qint64(253) << u" SELF_SEE "_s << QString() << true << true;
    // The value is 4294967549. Cut down to 32 bits it would be 253, the theater's zone, so the
    // zone has to be compared at its full width.
    QTest::newRow("zone beyond int is not the theater")
        << u"[]"_s << (qint64(1) << 32) + 253 << QString() << QString() << false << false;
}

void TestThreadEditRestoreService::publishOptions()
{
    QFETCH(QString, tags);
    QFETCH(qint64, zoneId);
    QFETCH(QString, visibleRange);
    QFETCH(QString, tagIds);
    QFETCH(bool, theater);
    QFETCH(bool, selfOnly);
    // The body only has to be restorable, as otherwise restore() throws and returns no options to
    // look at.
    ThreadEditPostData data = postData(u"<p>x</p>"_s, QString());
    for (const Json& tag : parsed(tags)) {
        data.tagList.append(tag);
    }
    data.zoneId = zoneId;
    data.visibleRange = visibleRange;
    QCOMPARE(ThreadEditRestoreService::normalizeTagIdList(data.tagList), tagIds);
    const auto options = ThreadEditRestoreService().restore(data).publishOptions;
    // Compared as a yes or no, so a false row says only that the post is not for the theater, not
    // which destination it has.
    QCOMPARE(options.destination == ThreadPublishDestination::theater, theater);
    QCOMPARE(options.visibility == ThreadPublishVisibility::selfOnly, selfOnly);
}

void TestThreadEditRestoreService::malformedPollChoicesFailTheRestore()
{
    // A bad limit falls back to 1, but choices that are not a list are not passed over: the
    // exception leaves restore() itself instead of giving a result without a poll.
    const ThreadEditPostData data =
        postData(QString(), doc(uR"({"type":"vote","attrs":{"choices":"a,b"}})"_s));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ThreadEditRestoreService().restore(data));
}

// The tests need no window system, so the main function creates only a core application. The moc
// file comes last because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestThreadEditRestoreService)
#include "test_thread_edit_restore_service.moc"
