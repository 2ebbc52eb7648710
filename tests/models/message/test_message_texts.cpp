/*
 * Checks the texts built for mentions and private messages: names, times, reasons for not showing
 * a post, quote HTML, previews, and plain or copyable text. Records are filled by hand with just
 * the members a case needs, so no JSON is involved. Most slots take their cases from a _data table
 * and hand a record or string to functions in mentionText or privateMessageDetailUtils. Many rows
 * pin down an order of steps, because decoding entities before or after removing tags gives
 * different text.
 */
#include "models/mention/mention_texts.h"
#include "models/private_message/private_message_detail_utils.h"
#include "utils/local_time_text.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Leaves the other members at their defaults, since the name is all these cases vary.
Operator named(const QString& name)
{
    Operator op;
    op.username = name;
    return op;
}

// Stores the parts as given, with their blanks, so that trimming and skipping are left to the
// function under test.
CardPm card(const QString& title, const QString& intro, const QString& text, const QString& url)
{
    CardPm value;
    value.title = title;
    value.intro = intro;
    value.redirection.text = text;
    value.redirection.url = url;
    return value;
}

} // namespace

class TestMessageTexts final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void operatorsText_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<qint64>("lightNum");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList{} << qint64(5) << u"未知用户"_s;
        QTest::newRow("one") << QStringList{u"甲"_s} << qint64(5) << u"甲"_s;
        // Two names are followed by lightNum, here 7. With four names the count is the length of
        // the list, so 4 appears and the lightNum of 40 is ignored.
        QTest::newRow("two name the total")
            << QStringList{u"甲"_s, u"乙"_s} << qint64(7) << u"甲 和 乙 等 7 人"_s;
        QTest::newRow("four count the list")
            << QStringList{u"甲"_s, u"乙"_s, u"丙"_s, u"丁"_s} << qint64(40) << u"甲 等 4 人"_s;
    }

    void operatorsText()
    {
        QFETCH(QStringList, names);
        QFETCH(qint64, lightNum);
        QFETCH(QString, expected);
        MentionLight light;
        light.lightNum = lightNum;
        for (const QString& name : names) {
            light.operators.append(named(name));
        }
        QCOMPARE(mentionText::operatorsText(light), expected);
    }

    void timeText_data()
    {
        // The suffix is what follows the date, including its leading space; an empty one means
        // that the wording is dropped.
        QTest::addColumn<QString>("wording");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("relative") << u"3分钟前"_s << u" (3分钟前)"_s;
        QTest::newRow("digits and dashes") << u"2024-05-01"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        // Wording is added when it contains a character from U+4E00 to U+9FA5. This one lies just
        // past the upper end, the next row on the lower end, and plain digits and dashes fall
        // outside.
        QTest::newRow("beyond U+9FA5") << u"\u9FA6"_s << QString();
        QTest::newRow("U+4E00") << u"\u4E00"_s << u" (\u4E00)"_s;
    }

    void timeText()
    {
        QFETCH(QString, wording);
        QFETCH(QString, suffix);
        // The expected date is formatted from the same seconds in local time instead of being
        // written out, so the test holds in every time zone.
        const qint64 seconds = 1'714'550'400;
        const QString date =
            QDateTime::fromSecsSinceEpoch(seconds).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        MentionLight light;
        light.lastTimeSeconds = seconds;
        light.formatTime = wording;
        QCOMPARE(mentionText::lightTimeText(light), date + suffix);
        MentionReply reply;
        reply.updateTime = seconds;
        reply.publishTimeText = wording;
        QCOMPARE(mentionText::replyTimeText(reply), date + suffix);
    }

    void unavailableTexts_data()
    {
        QTest::addColumn<qint64>("audit");
        QTest::addColumn<qint64>("deleted");
        QTest::addColumn<qint64>("hidden");
        QTest::addColumn<QString>("reason");
        // Zero means viewable, and other values count as set, as the 2 and the -1 below show. When
        // several are set, audit comes before deleted and deleted before hidden.
        QTest::newRow("viewable") << qint64(0) << qint64(0) << qint64(0) << QString();
        QTest::newRow("audit wins over hide") << qint64(1) << qint64(0) << qint64(1) << u"卡审核"_s;
        QTest::newRow("deleted wins over hide")
            << qint64(0) << qint64(2) << qint64(1) << u"已删除"_s;
        QTest::newRow("hidden") << qint64(0) << qint64(0) << qint64(-1) << u"已隐藏"_s;
    }

    void unavailableTexts()
    {
        QFETCH(qint64, audit);
        QFETCH(qint64, deleted);
        QFETCH(qint64, hidden);
        QFETCH(QString, reason);
        LightPost post;
        post.auditStatus = audit;
        post.isDelete = deleted;
        post.isHide = hidden;
        // An absent reason is turned into an empty string here so that one comparison serves all
        // rows; the check on a default post at the end tests for real absence.
        QCOMPARE(mentionText::lightUnavailableText(post).value_or(QString()),
                 reason.isEmpty() ? QString() : u"该回复 "_s + reason);
        // A second post with only the quote members set shows that the quote's reason does not
        // depend on the post's own state.
        LightPost quoted;
        quoted.quoteAuditStatus = audit;
        quoted.quoteIsDeleted = deleted;
        quoted.quoteIsHide = hidden;
        QCOMPARE(mentionText::quoteUnavailableText(quoted).value_or(QString()),
                 reason.isEmpty() ? QString() : u"该引用 "_s + reason);
        QVERIFY(!mentionText::quoteUnavailableText(LightPost{}));
    }

    void replyNotDisplayed_data()
    {
        QTest::addColumn<std::optional<qint64>>("audit");
        QTest::addColumn<std::optional<qint64>>("deleted");
        QTest::addColumn<std::optional<qint64>>("hidden");
        QTest::addColumn<bool>("notDisplayed");
        const std::optional<qint64> none;
        // Audit reads the other way round than for a LightPost: here 1 passes and 0 holds the
        // reply back. An absent value never hides it.
        QTest::newRow("nothing present") << none << none << none << false;
        QTest::newRow("audit 1 passes") << std::optional<qint64>(1) << none << none << false;
        QTest::newRow("audit 0 is held") << std::optional<qint64>(0) << none << none << true;
        QTest::newRow("deleted") << none << std::optional<qint64>(1) << none << true;
        // Audit 1 and deleted 0 both let the reply through, so the hidden value decides alone, and
        // 3 counts as much as 1.
        QTest::newRow("hidden") << std::optional<qint64>(1) << std::optional<qint64>(0)
                                << std::optional<qint64>(3) << true;
    }

    void replyNotDisplayed()
    {
        QFETCH(std::optional<qint64>, audit);
        QFETCH(std::optional<qint64>, deleted);
        QFETCH(std::optional<qint64>, hidden);
        QFETCH(bool, notDisplayed);
        MentionReply reply;
        reply.auditStatus = audit;
        reply.deleted = deleted;
        reply.hide = hidden;
        QCOMPARE(mentionText::replyNotDisplayed(reply), notDisplayed);
    }

    void threaderLabel()
    {
        MentionReply reply;
        // An absent and a blank threader both give no label; otherwise the label comes back
        // trimmed.
        QVERIFY(!mentionText::threaderLabel(reply));
        reply.threader = u"  "_s;
        QVERIFY(!mentionText::threaderLabel(reply));
        reply.threader = u" 楼主 "_s;
        QCOMPARE(mentionText::threaderLabel(reply).value_or(QString()), u"楼主"_s);
    }

    void quoteHtmlAndCollapse_data()
    {
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("html");
        // The doubled backslashes put the escapes into the text as literal characters, which the
        // function has to decode. They go first: the escaped ampersand before gt; must become an
        // entity in time to be decoded to a plain sign. The doubly escaped less-than sign loses
        // just one layer and remains an entity.
        QTest::newRow("escapes, then entities, then tags")
            << u"\\u003Cp\\u003E[b]粗[/b] &amp;lt; &quot;x&#39;&nbsp;[i]i[/i][u]u[/u]\\u0026gt;"_s
            << u"<p><b>粗</b> &lt; \"x' <i>i</i><u>u</u>>"_s;
        QTest::newRow("plain") << u"文字"_s << u"文字"_s;
    }

    void quoteHtmlAndCollapse()
    {
        QFETCH(QString, quote);
        QFETCH(QString, html);
        QCOMPARE(mentionText::quoteHtml(quote), html);
        QVERIFY(!mentionText::quoteCollapses(html));
    }

    void quoteCollapsesAbove90Characters()
    {
        const QString ninety = u"字"_s.repeated(90);
        // Markup is not counted: the string is 102 characters long with its tags, yet its text is
        // exactly 90 and stays open. The extra x in the next check makes 91 and collapses it.
        QVERIFY(!mentionText::quoteCollapses(QString(u"<b>"_s + ninety + u"</b><br/>"_s)));
        QVERIFY(mentionText::quoteCollapses(QString(u"<b>"_s + ninety + u"x</b>"_s)));
    }

    void contentSanitisersDiffer()
    {
        // One input, two results: the post version removes the whole address after the marker,
        // while the quote version leaves "https:" standing. The two functions are therefore not
        // interchangeable.
        const QString text = u"好看 [图片]https://i.vizu.test/p.jpg?x=image/quality,q_80"_s;
        QCOMPARE(mentionText::sanitizePostContent(text), u"好看 [图片]"_s);
        QCOMPARE(mentionText::sanitizeQuoteContent(text), u"好看 [图片]https:"_s);
    }

    void preview_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("system");
        QTest::addColumn<QString>("expected");
        // When nothing but blanks remains after the tags are removed, a fallback text is used, and
        // isSystem selects which one.
        QTest::newRow("tags only") << u" <p> </p><br/> "_s << false << u"暂无消息内容"_s;
        QTest::newRow("tags only, system") << u"<span></span>"_s << true << u"系统消息"_s;
        QTest::newRow("entities") << u"a&nbsp;&lt;b&gt; &quot;c&#39;"_s << false << u"a <b> \"c'"_s;
        // Entities are decoded once, so a doubly escaped tag still shows its entities.
        QTest::newRow("double escaped stays escaped")
            << u"&amp;lt;b&amp;gt;"_s << false << u"&lt;b&gt;"_s;
        QTest::newRow("br as line break") << u"一<br>二<BR />三"_s << false << u"一\n二\n三"_s;
        QTest::newRow("marker then address") << u"[图片]/img/quality,80"_s << false << u"[图片]"_s;
        // Same outcome as sanitizeQuoteContent(): the text is cut from the slashes on and the
        // scheme stays behind.
        QTest::newRow("marker then scheme")
            << u"[视频]https://v/quality"_s << false << u"[视频]https:"_s;
        // Tags must be removed before entities are decoded. In the reverse order the escaped tag
        // would turn into a real one and vanish, leaving just x.
        QTest::newRow("escaped tag is text") << u"&lt;script&gt;x"_s << false << u"<script>x"_s;
    }

    void preview()
    {
        QFETCH(QString, content);
        QFETCH(bool, system);
        QFETCH(QString, expected);
        PrivateMessagePeek peek;
        peek.content = content;
        // The record holds a number, so the row's flag is mapped to 1 or 0.
        peek.isSystem = system ? 1 : 0;
        QCOMPARE(privateMessageDetailUtils::sanitizedPreview(peek), expected);
    }

    void plainTextOfHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank") << u" \n "_s << QString();
        QTest::newRow("line break between words") << u"你好<br>世界"_s << u"你好\n世界"_s;
        QTest::newRow("paragraphs") << u"<p>一</p><p>二</p>"_s << u"一\n二"_s;
        // Four breaks in a row shrink to two, which keeps at most one empty line between the
        // words.
        QTest::newRow("many breaks collapse") << u"a<br><br><br/><BR >b"_s << u"a\n\nb"_s;
        QTest::newRow("entities and nbsp") << u"a&nbsp;b &lt;i&gt; &amp;lt;"_s << u"a b <i> &lt;"_s;
        // Items and blocks are separated by one line break each, with none left at the end.
        QTest::newRow("list and div")
            << u"<ul><li>x</li><li>y</li></ul><div>z</div>"_s << u"x\ny\nz"_s;
        // Attribute values must not leak into the text: the link contributes its label, the image
        // nothing.
        QTest::newRow("image and link keep only text")
            << u"<a href=\"javascript:x\">点</a><img src=x onerror=alert(1)>"_s << u"点"_s;
    }

    void plainTextOfHtml()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(privateMessageDetailUtils::privateMessageHtmlToPlainText(html), expected);
    }

    void copyableText_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<std::optional<CardPm>>("cardPm");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << QString() << std::optional<CardPm>() << QString();
        QTest::newRow("body only") << u"<p>hi</p>"_s << std::optional<CardPm>() << u"hi"_s;
        // Each part is trimmed and the parts are joined by an empty line, in the order title,
        // intro, link text, address.
        QTest::newRow("card only") << QString()
                                   << std::optional(card(u" 标题 "_s, u"介绍"_s, u"去看看"_s,
                                                         u" https://bbs.vizu.test/1.html "_s))
                                   << u"标题\n\n介绍\n\n去看看\n\nhttps://bbs.vizu.test/1.html"_s;
        // A blank intro and empty link parts are left out together with their separators, so one
        // empty line stands between body and title.
        QTest::newRow("body and card with blanks")
            << u"正文"_s << std::optional(card(u"题"_s, u"  "_s, QString(), QString()))
            << u"正文\n\n题"_s;
    }

    void copyableText()
    {
        QFETCH(QString, content);
        QFETCH(std::optional<CardPm>, cardPm);
        QFETCH(QString, expected);
        SinglePrivateMessage message;
        message.content = content;
        message.cardPm = cardPm;
        QCOMPARE(privateMessageDetailUtils::buildPrivateMessageCopyableText(message), expected);
    }
};

// Creates no application object at all, so functions tested here must not rely on one.
QTEST_APPLESS_MAIN(TestMessageTexts)
#include "test_message_texts.moc"
