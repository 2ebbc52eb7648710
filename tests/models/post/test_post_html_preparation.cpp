/*
 * Runs the functions that prepare a post's HTML over tables of small fragments and over two very
 * large posts. A fragment goes through parseHtmlFragment, then the function under test, and the
 * outcome is compared as serialised text or plain values; the URL and image-source functions get
 * their strings directly. A table states "no result" as null, empty, -1 or an invalid size, and
 * the test body maps an empty optional to that same value before comparing. The stress tests start
 * their CPU timer only once the input is built, so building and parsing do not count. The expected
 * gallery attributes come from the helpers at the top, which must agree with the pass on
 * namespace, numbering and attribute order.
 */
#include "models/post/post_html_preparation.h"
#include "support/thread_cpu_time.h"
#include "utils/html/html_node.h"
#include "utils/html/html_parser.h"
#include "utils/html/html_serializer.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// It contains a colon itself, so a full tag reads thread-main:9:image:0. numbered() and both
// stress tests spell this text out as literals and have to change together with it.
const QString kNamespace = u"thread-main:9"_s;

// The attributes the gallery pass writes on the image at this position.
QString numbered(int position)
{
    // The leading space lets callers append this straight after the last attribute, before the
    // closing bracket. One arg() call fills both %1 markers, so position 1 gives index 1 and a tag
    // ending in image:1. The comparison is textual, so the index must stay in front of the tag.
    return u" data-pelorand-gallery-index=\"%1\" data-pelorand-hero-tag=\"thread-main:9:image:%1\""_s
        .arg(position);
}

// Tags expected of a gallery with this many images, numbered from 0 without gaps: 2 gives image:0
// and image:1, and 0 gives an empty list.
QStringList heroTags(int count)
{
    QStringList tags;
    for (int i = 0; i < count; ++i) {
        tags.append(kNamespace + u":image:"_s + QString::number(i));
    }
    return tags;
}

// The reference points into the tree, so callers keep root in a local for as long as they use it.
// The fragment must contain an element, because Q_ASSERT checks nothing in builds with
// QT_NO_DEBUG.
HtmlNode& firstElement(const HtmlNode& root)
{
    HtmlNode* element = root.querySelector(u"*");
    Q_ASSERT(element != nullptr);
    return *element;
}

} // namespace

// QtTest calls each _data slot first and then runs the slot of the same name once per row. The two
// stress tests have no table and run once.
class TestPostHtmlPreparation final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Both URL lists hold one entry per numbered image in document order, so entry i belongs to
    // the tag image:i. imageUrls follows src, while saveImageUrls may come from another attribute
    // or a shortened address.
    void passes_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("prepared"); // null: the tree serialises as it came
        QTest::addColumn<QStringList>("imageUrls");
        QTest::addColumn<QStringList>("saveImageUrls");

        // Used for the escaped input and for the expected element, so the rows show that the
        // values get through unchanged. The roll is consistent: two results, both within 6 faces,
        // and 3 + 4 = 7.
        const QString dice7 =
            u"dice version=\"1\" count=\"2\" faces=\"6\" results=\"3,4\" sum=\"7\""_s;
        // The entities make the parser produce a text node that reads like a dice tag, not an
        // element. Turning that text into an element is the work of the pass.
        const QString escapedDice7 = u"&lt;"_s + dice7 + u"&gt;&lt;/dice&gt;"_s;

        QTest::newRow("no usable image")
            << u"<p>a<img src=\"  \"><img></p>"_s << QString() << QStringList() << QStringList();
        // Positions count usable images, not img elements. The third img therefore gets position
        // 1, which is also its index in both URL lists.
        QTest::newRow("three images, the second with a blank src")
            << u"<img src=\"https://i.vizu.com/1.png\"><img src=\" \">"
               u"<img src=\"https://i.vizu.com/3.png\">"_s
            << u"<img src=\"https://i.vizu.com/1.png\""_s + numbered(0) +
                   u"><img src=\" \"><img src=\"https://i.vizu.com/3.png\""_s + numbered(1) + u">"_s
            << QStringList{u"https://i.vizu.com/1.png"_s, u"https://i.vizu.com/3.png"_s}
            << QStringList{u"https://i.vizu.com/1.png"_s, u"https://i.vizu.com/3.png"_s};
        // The attribute in the tree keeps its spaces and its missing scheme. Only the lists get
        // the trimmed address with https: in front.
        QTest::newRow("protocol-relative src")
            << u"<img src=\" //i.vizu.com/a.png \">"_s
            << u"<img src=\" //i.vizu.com/a.png \""_s + numbered(0) + u">"_s
            << QStringList{u"https://i.vizu.com/a.png"_s}
            << QStringList{u"https://i.vizu.com/a.png"_s};
        // Both routes to a save address are open here: the attribute, and stripping the parameter
        // from src. The attribute wins, giving full/a.png rather than a.png.
        QTest::newRow("data-original beats the image-processing parameter")
            << u"<img src=\"https://i.vizu.com/a.png?x-oss-process=image/resize,w_200\" "
               u"data-original=\"https://i.vizu.com/full/a.png\">"_s
            << u"<img src=\"https://i.vizu.com/a.png?x-oss-process=image/resize,w_200\" "
               u"data-original=\"https://i.vizu.com/full/a.png\""_s +
                   numbered(0) + u">"_s
            << QStringList{u"https://i.vizu.com/a.png?x-oss-process=image/resize,w_200"_s}
            << QStringList{u"https://i.vizu.com/full/a.png"_s};
        // The parser decodes &amp;amp; to a plain ampersand and the serialiser encodes it again,
        // so the tree and the lists differ in spelling. Stripping removes one parameter only, and
        // v=2 moves up behind the question mark.
        QTest::newRow("image-processing parameter and another one")
            << u"<img src=\"https://i.vizu.com/a.png?x-oss-process=image/resize,w_200&amp;v=2\">"_s
            << u"<img src=\"https://i.vizu.com/a.png?x-oss-process=image/resize,w_200&amp;v=2\""_s +
                   numbered(0) + u">"_s
            << QStringList{u"https://i.vizu.com/a.png?x-oss-process=image/resize,w_200&v=2"_s}
            << QStringList{u"https://i.vizu.com/a.png?v=2"_s};
        // Once the last parameter is gone, the question mark goes too.
        QTest::newRow("image-processing parameter alone")
            << u"<img src=\"https://i.vizu.com/a.png?x-oss-process=image/resize,w_200\">"_s
            << u"<img src=\"https://i.vizu.com/a.png?x-oss-process=image/resize,w_200\""_s +
                   numbered(0) + u">"_s
            << QStringList{u"https://i.vizu.com/a.png?x-oss-process=image/resize,w_200"_s}
            << QStringList{u"https://i.vizu.com/a.png"_s};
        // The javascript address and the blank value are passed over. Of the two usable attributes
        // data-gif-src wins although data-actualsrc stands earlier in the markup, so the order is
        // the function's own and not that of the element.
        QTest::newRow("original attributes in their order, unusable ones skipped")
            << u"<img src=\"https://i.vizu.com/s.png\" data-actualsrc=\"https://i.vizu.com/b.png\" "
               u"data-gif-src=\"//i.vizu.com/a.gif\" data-origin=\" \" "
               u"data-original=\"javascript:alert(1)\">"_s
            << u"<img src=\"https://i.vizu.com/s.png\" data-actualsrc=\"https://i.vizu.com/b.png\" "
               u"data-gif-src=\"//i.vizu.com/a.gif\" data-origin=\" \" "
               u"data-original=\"javascript:alert(1)\""_s +
                   numbered(0) + u">"_s
            << QStringList{u"https://i.vizu.com/s.png"_s}
            << QStringList{u"https://i.vizu.com/a.gif"_s};
        // The data image is the fourth img but gets position 0, since the three before it are
        // refused and use up no number. The root-relative path is refused as well, not resolved
        // against a site. Refused images stay in the tree as they came.
        QTest::newRow("sources a post may not load are not numbered")
            << u"<img src=\"javascript:alert(1)\"><img src=\"file:///etc/passwd\">"
               u"<img src=\"/a.png\"><img src=\"data:image/png;base64,iVBO\">"_s
            << u"<img src=\"javascript:alert(1)\"><img src=\"file:///etc/passwd\">"
               u"<img src=\"/a.png\"><img src=\"data:image/png;base64,iVBO\""_s +
                   numbered(0) + u">"_s
            << QStringList{u"data:image/png;base64,iVBO"_s}
            << QStringList{u"data:image/png;base64,iVBO"_s};
        // Reserved attributes that came with the post are dropped from every kind of element here,
        // even from an img that is not numbered, and in any letter case. Otherwise the 7 would
        // stand against the real index 0. data-pelorandish survives, so sharing the first letters
        // of the name is not enough to be removed.
        QTest::newRow("forged reserved attributes")
            << u"<p data-pelorand-hero-tag=\"x\" data-pelorandish=\"kept\">t</p>"
               u"<img data-pelorand-gallery-index=\"5\">"
               u"<img src=\"https://i.vizu.com/1.png\" DATA-PELORAND-GALLERY-INDEX=\"7\" "
               u"data-pelorand-hero-tag=\"forged\">"_s
            << u"<p data-pelorandish=\"kept\">t</p><img><img src=\"https://i.vizu.com/1.png\""_s +
                   numbered(0) + u">"_s
            << QStringList{u"https://i.vizu.com/1.png"_s}
            << QStringList{u"https://i.vizu.com/1.png"_s};

        // The single text node ends up as three nodes: the text before, the dice element and the
        // text after, with the spaces on both sides kept.
        QTest::newRow("escaped dice inside a paragraph")
            << u"<p>掷骰 "_s + escapedDice7 + u" 完</p>"_s
            << u"<p>掷骰 <"_s + dice7 + u"></dice> 完</p>"_s << QStringList() << QStringList();
        // The dice text is the same as in the row before, but it sits directly under the root
        // instead of inside a paragraph, and that alone keeps it from being converted.
        QTest::newRow("escaped dice at the top level stays text")
            << escapedDice7 + u"<p>x</p>"_s << QString() << QStringList() << QStringList();
        // Spaces, the no-break space and U+FEFF are accepted between the parts, and spaces inside
        // the quotes as well. The element is built from the values read, so none of this survives:
        // " 3, 4 " becomes "3,4" and DICE becomes dice.
        QTest::newRow("escaped dice with odd spacing and case")
            << u"<p>&lt; DICE&nbsp;version = \" 1 \"\uFEFF count=\"2\" faces=\"6\" "
               u"results=\" 3, 4 \" sum=\"7\"&gt; &lt;/dice &gt;</p>"_s
            << u"<p><"_s + dice7 + u"></dice></p>"_s << QStringList() << QStringList();
        // The result x is no number, so the first match stays text, but the search goes on behind
        // it and still converts the second one in the same text node.
        QTest::newRow("unreadable escaped dice stays text beside a readable one")
            << u"<div><p>a &lt;dice version=\"1\" count=\"1\" faces=\"6\" results=\"x\" "
               u"sum=\"2\"&gt;&lt;/dice&gt; b &lt;dice version=\"1\" count=\"1\" faces=\"6\" "
               u"results=\"2\" sum=\"2\"&gt;&lt;/dice&gt;</p></div>"_s
            << u"<div><p>a &lt;dice version=\"1\" count=\"1\" faces=\"6\" results=\"x\" "
               u"sum=\"2\"&gt;&lt;/dice&gt; b <dice version=\"1\" count=\"1\" faces=\"6\" "
               u"results=\"2\" sum=\"2\"></dice></p></div>"_s
            << QStringList() << QStringList();
        // All three values are readable, so only their order is refused: in the escaped form
        // version has to come before count.
        QTest::newRow("escaped dice with attributes out of order stays text")
            << u"<p>&lt;dice count=\"2\" version=\"1\" faces=\"6\"&gt;&lt;/dice&gt;</p>"_s
            << QString() << QStringList() << QStringList();
        // Results and sum may be absent together. Such an element has no roll yet, and
        // diceElements() shows that rolledDiceOfElement returns nothing for it.
        QTest::newRow("escaped unrolled dice becomes an element")
            << u"<p>&lt;dice version=\"1\" count=\"2\" faces=\"6\"&gt;&lt;/dice&gt;</p>"_s
            << u"<p><dice version=\"1\" count=\"2\" faces=\"6\"></dice></p>"_s << QStringList()
            << QStringList();
    }

    void passes()
    {
        QFETCH(QString, html);
        QFETCH(QString, prepared);
        QFETCH(QStringList, imageUrls);
        QFETCH(QStringList, saveImageUrls);

        const auto root = parseHtmlFragment(html);
        // Must be taken before preparePostHtml, which changes the tree in place. Comparing with
        // this text instead of html keeps differences in spelling between source and serialiser
        // out of the test.
        const QString before = serializeHtmlChildren(*root);
        const PreparedImageGallery gallery = preparePostHtml(*root, html, kNamespace);
        QCOMPARE(serializeHtmlChildren(*root), prepared.isNull() ? before : prepared);
        QCOMPARE(gallery.imageUrls, imageUrls);
        QCOMPARE(gallery.saveImageUrls, saveImageUrls);
        // The tags are built from the number of expected URLs, so this also checks that the
        // gallery's lists have equal length.
        QCOMPARE(gallery.heroTags, heroTags(int(imageUrls.size())));
        QCOMPARE(gallery.isEmpty(), imageUrls.isEmpty());
    }

    // isCard depends on the element name and its marker attribute, while hasContent in these rows
    // depends only on a href that is not blank. A plain anchor is therefore no card and still has
    // content.
    void cardLinks_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("isCard");
        QTest::addColumn<bool>("hasContent");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("target");

        // The marker is trimmed and compared without regard to case, and href and title are
        // trimmed too. Without a target attribute the target becomes _blank.
        QTest::newRow("marked by data-vizu-node")
            << u"<a data-vizu-node=\" CardLink \" href=\" https://x.com/1 \" title=\" T \">t</a>"_s
            << true << true << u"T"_s << u"https://x.com/1"_s << u"_blank"_s;
        // A data-name that is present is used even when it trims to nothing, so the title is empty
        // and T is not consulted. This marker is spelled with a hyphen, the one in data-vizu-node
        // without.
        QTest::newRow("marked by data-type, blank data-name wins over title")
            << u"<a data-type=\"Card-Link\" href=\"h\" data-name=\"  \" title=\"T\">t</a>"_s << true
            << true << QString() << u"h"_s << u"_blank"_s;
        // Text is gathered across nested elements and trimmed only at the ends. The space between
        // the words comes from the text node after the b element.
        QTest::newRow("without data-name and title: text content")
            << u"<a data-type=\"card-link\" href=\"h\" target=\" _self \"> <b>hello</b> world </a>"_s
            << true << true << u"hello world"_s << u"h"_s << u"_self"_s;
        // isCardLinkElement still answers true because it goes by the marker. Callers need
        // hasContent() as well to know whether there is somewhere to go.
        QTest::newRow("blank href is an ordinary link")
            << u"<a data-type=\"card-link\" href=\"  \" data-name=\"n\">t</a>"_s << true << false
            << u"n"_s << QString() << u"_blank"_s;
        QTest::newRow("missing href") << u"<a data-vizu-node=\"cardlink\">t</a>"_s << true << false
                                      << u"t"_s << QString() << u"_blank"_s;
        QTest::newRow("plain anchor")
            << u"<a href=\"h\">t</a>"_s << false << true << u"t"_s << u"h"_s << u"_blank"_s;
        // buildCardLinkData does not check what it is given, so even a div yields a title and the
        // default target.
        QTest::newRow("not an anchor") << u"<div data-vizu-node=\"cardlink\">t</div>"_s << false
                                       << false << u"t"_s << QString() << u"_blank"_s;
    }

    void cardLinks()
    {
        QFETCH(QString, html);
        QFETCH(bool, isCard);
        QFETCH(bool, hasContent);
        QFETCH(QString, title);
        QFETCH(QString, href);
        QFETCH(QString, target);

        const auto root = parseHtmlFragment(html);
        const HtmlNode& element = firstElement(*root);
        QCOMPARE(isCardLinkElement(element), isCard);
        const PelorandCardLinkEmbedData data = buildCardLinkData(element);
        QCOMPARE(data.title, title);
        QCOMPARE(data.href, href);
        QCOMPARE(data.target, target);
        QCOMPARE(data.hasContent(), hasContent);
    }

    void diceElements_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("rolled"); // empty: shown as its own markup

        // Input and expected output are the same text in the first row, so toProtocolString() has
        // to reproduce exactly this attribute order and spacing.
        const QString dice7 =
            u"<dice version=\"1\" count=\"2\" faces=\"6\" results=\"3,4\" sum=\"7\"></dice>"_s;
        QTest::newRow("adds up") << dice7 << dice7;
        // An absent version is filled in as 1, and the spaces around the numbers are gone in the
        // output.
        QTest::newRow("read leniently")
            << u"<dice count=\" 2 \" faces=\"6\" results=\" 3 , 4 \" sum=\"7\"></dice>"_s << dice7;
        QTest::newRow("sum does not add up")
            << u"<dice version=\"1\" count=\"2\" faces=\"6\" results=\"3,4\" sum=\"8\"></dice>"_s
            << QString();
        // The sum is right, as 3 + 4 = 7. Only the count of 3 against two results is at odds, so
        // the row tests that check alone.
        QTest::newRow("number of results differs from count")
            << u"<dice version=\"1\" count=\"3\" faces=\"6\" results=\"3,4\" sum=\"7\"></dice>"_s
            << QString();
        // Two results match the count and 7 + 1 = 8 matches the sum, so only the range check can
        // refuse this roll, because 7 is more than 6 faces.
        QTest::newRow("result beyond the faces")
            << u"<dice version=\"1\" count=\"2\" faces=\"6\" results=\"7,1\" sum=\"8\"></dice>"_s
            << QString();
        QTest::newRow("not rolled")
            << u"<dice version=\"1\" count=\"2\" faces=\"6\"></dice>"_s << QString();
        // A count that cannot be read makes the whole roll unusable; it gets no default the way an
        // absent version does.
        QTest::newRow("unreadable count")
            << u"<dice count=\"two\" faces=\"6\" results=\"3,4\" sum=\"7\"></dice>"_s << QString();
        QTest::newRow("not a dice element")
            << u"<span count=\"2\" faces=\"6\" results=\"3,4\" sum=\"7\"></span>"_s << QString();
    }

    void diceElements()
    {
        QFETCH(QString, html);
        QFETCH(QString, rolled);

        const auto root = parseHtmlFragment(html);
        const auto dice = rolledDiceOfElement(firstElement(*root));
        QCOMPARE(dice ? dice->toProtocolString() : QString(), rolled);
    }

    void polls_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<qint64>("voteId"); // -1: not a poll

        QTest::newRow("poll") << u"<span data-type=\"vote\" data-vote-id=\"42\"></span>"_s
                              << qint64(42);
        // This is 2^53 + 1, the first whole number a double cannot hold. Read through a double it
        // would end in 992, so the id has to be parsed as a 64-bit integer.
        QTest::newRow("large id")
            << u"<span data-type=\"vote\" data-vote-id=\"9007199254740993\"></span>"_s
            << qint64(9007199254740993);
        // Unlike the card markers, data-type is compared exactly here, so neither another case nor
        // a space around the word is accepted.
        QTest::newRow("Vote with a capital V")
            << u"<span data-type=\"Vote\" data-vote-id=\"42\"></span>"_s << qint64(-1);
        QTest::newRow("type with spaces")
            << u"<span data-type=\" vote\" data-vote-id=\"42\"></span>"_s << qint64(-1);
        // The id is refused as a whole, not cut down to 4.
        QTest::newRow("id not an integer")
            << u"<span data-type=\"vote\" data-vote-id=\"4.2\"></span>"_s << qint64(-1);
        QTest::newRow("id missing") << u"<span data-type=\"vote\"></span>"_s << qint64(-1);
        QTest::newRow("not a span")
            << u"<div data-type=\"vote\" data-vote-id=\"42\"></div>"_s << qint64(-1);
    }

    void polls()
    {
        QFETCH(QString, html);
        QFETCH(qint64, voteId);

        const auto root = parseHtmlFragment(html);
        QCOMPARE(pollIdOfElement(firstElement(*root)).value_or(-1), voteId);
    }

    void linkUrls_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("url"); // empty: refused

        QTest::newRow("absolute") << u"https://example.com/a?b=1"_s
                                  << u"https://example.com/a?b=1"_s;
        QTest::newRow("trimmed") << u"  http://example.com/x \n"_s << u"http://example.com/x"_s;
        QTest::newRow("root-relative") << u"/123.html"_s << u"https://bbs.vizu.com/123.html"_s;
        QTest::newRow("path-relative") << u"123-2.html"_s << u"https://bbs.vizu.com/123-2.html"_s;
        QTest::newRow("protocol-relative")
            << u"//m.vizu.com/bbs-share/1.html"_s << u"https://m.vizu.com/bbs-share/1.html"_s;
        QTest::newRow("mailto") << u"mailto:a@vizu.com"_s << u"mailto:a@vizu.com"_s;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << QString();
        QTest::newRow("javascript in mixed case") << u" JaVaScRiPt:alert(1)"_s << QString();
        QTest::newRow("file") << u"file:///C:/Windows/System32/calc.exe"_s << QString();
        QTest::newRow("data") << u"data:text/html,<script>alert(1)</script>"_s << QString();
        QTest::newRow("other scheme") << u"ms-settings:privacy"_s << QString();
        // The scheme is an accepted one, but without a host there is nothing to open, and the text
        // is not taken as a relative path either.
        QTest::newRow("http without host") << u"http:relative"_s << QString();
        QTest::newRow("blank") << u"  "_s << QString();
        // A backslash in first place refuses the link, in this row and in the next two. If it were
        // turned into a slash like later ones, this href would become //evil-host/share/x.exe and
        // resolve to a web address on that host.
        QTest::newRow("share") << u"\\\\evil-host\\share\\x.exe"_s << QString();
        QTest::newRow("share written with slashes after the first")
            << u"\\/evil-host/share/x.exe"_s << QString();
        QTest::newRow("root of the drive") << u"\\Windows\\System32\\calc.exe"_s << QString();
        // A drive letter with its colon reads like a scheme of one letter, which is not an
        // accepted one. Slashes instead of backslashes or a leading space change nothing.
        QTest::newRow("drive path") << u"C:\\Users\\x.exe"_s << QString();
        QTest::newRow("drive path with slashes") << u" d:/x.exe"_s << QString();
        QTest::newRow("relative with backslashes")
            << u"threads\\123.html"_s << u"https://bbs.vizu.com/threads/123.html"_s;
        // The backslash in the path becomes a slash, but the one behind the question mark is data
        // and comes out percent-encoded.
        QTest::newRow("backslashes only up to the query")
            << u"a\\b?q=c\\d"_s << u"https://bbs.vizu.com/a/b?q=c%5Cd"_s;
        // The first character is a slash, so the backslash after it is converted. The result
        // begins with two slashes and takes only the scheme from the base.
        QTest::newRow("slash then backslash is protocol-relative")
            << u"/\\example.com/x"_s << u"https://example.com/x"_s;
        QTest::newRow("http with backslashes")
            << u"http:\\\\example.com\\x"_s << u"http://example.com/x"_s;
        // A mail address has no path separators, so its backslash is encoded and not converted.
        QTest::newRow("mailto keeps its text")
            << u"mailto:a\\b@vizu.com"_s << u"mailto:a%5Cb@vizu.com"_s;
    }

    void linkUrls()
    {
        QFETCH(QString, href);
        QFETCH(QString, url);

        // The base has no path, so a path-relative href lands directly under the host's root.
        const QUrl resolved = resolvePostLinkUrl(href, QUrl(u"https://bbs.vizu.com"_s));
        // A refusal has to be an invalid URL whose text is empty too. Testing both catches a
        // result that is marked invalid but still carries the refused address.
        QCOMPARE(resolved.isValid(), !url.isEmpty());
        QCOMPARE(resolved.toString(), url);
    }

    // The two flags are the answers without and with local sources. Allowing local sources adds
    // file and asset addresses in these rows and nothing else.
    void imageSources_data()
    {
        QTest::addColumn<QString>("src");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("allowedWithLocalSources");

        QTest::newRow("https") << u"https://i.vizu.com/a.png"_s << true << true;
        QTest::newRow("http") << u" http://i.vizu.com/a.png "_s << true << true;
        QTest::newRow("protocol-relative") << u"//i.vizu.com/a.png"_s << true << true;
        // Scheme and media type are matched without regard to case. The next row shows that a data
        // address of another type is refused.
        QTest::newRow("data image") << u"DATA:IMAGE/gif;base64,R0lG"_s << true << true;
        QTest::newRow("data other") << u"data:text/html,x"_s << false << false;
        QTest::newRow("file") << u"file:///tmp/a.png"_s << false << true;
        QTest::newRow("asset") << u"asset:images/a.png"_s << false << true;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false << false;
        QTest::newRow("relative") << u"/a.png"_s << false << false;
        QTest::newRow("http without host") << u"http:///a.png"_s << false << false;
        QTest::newRow("other scheme") << u"ftp://i.vizu.com/a.png"_s << false << false;
        // The scheme has to match as a whole; a test for the first four letters would let this one
        // pass.
        QTest::newRow("scheme that only begins like http")
            << u"httpx://i.vizu.com/a.png"_s << false << false;
        QTest::newRow("blank") << u" "_s << false << false;
    }

    void imageSources()
    {
        QFETCH(QString, src);
        QFETCH(bool, allowed);
        QFETCH(bool, allowedWithLocalSources);

        QCOMPARE(isAllowedPostImageSource(src, false), allowed);
        QCOMPARE(isAllowedPostImageSource(src, true), allowedWithLocalSources);
    }

    void imageProcessQuery_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("stripped"); // null: none

        QTest::newRow("no query") << u"https://i.vizu.com/a.png"_s << QString();
        QTest::newRow("no such parameter") << u"https://i.vizu.com/a.png?v=1"_s << QString();
        // Two spellings of the name are removed in one call, and the parameters that stay keep
        // their order.
        QTest::newRow("every occurrence, any case")
            << u"https://i.vizu.com/a.png?X-OSS-Process=a&v=1&x-oss-process=b&v=2"_s
            << u"https://i.vizu.com/a.png?v=1&v=2"_s;
        // The remaining query is rebuilt from names and values, not cut out of the text. That is
        // why flag gains an equals sign, while a+b%2Cc comes out as it went in.
        QTest::newRow("kept parameters re-encoded")
            << u"https://i.vizu.com/a.png?x-oss-process=a&q=a+b%2Cc&flag"_s
            << u"https://i.vizu.com/a.png?q=a+b%2Cc&flag="_s;
        QTest::newRow("fragment kept") << u"https://i.vizu.com/a.png?x-oss-process=a#top"_s
                                       << u"https://i.vizu.com/a.png#top"_s;
        // Everything behind the hash is fragment, so this address has no query and nothing to
        // strip.
        QTest::newRow("question mark inside the fragment")
            << u"https://i.vizu.com/a.png#x?x-oss-process=a"_s << QString();
        QTest::newRow("unparsable") << u"http://[::1/a.png?x-oss-process=a"_s << QString();
    }

    void imageProcessQuery()
    {
        QFETCH(QString, url);
        QFETCH(QString, stripped);

        QCOMPARE(stripAliyunImageProcessQuery(url).value_or(QString()), stripped);
    }

    void intrinsicSizes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QSizeF>("size"); // invalid: none

        // The height must be followed by the end of the address or by an underscore. A dot does
        // not count, so w_640_h_480.png further down yields no size.
        QTest::newRow("at the end") << u"https://i.vizu.com/a/w_640_h_480"_s << QSizeF(640, 480);
        QTest::newRow("with o_ and a suffix")
            << u" https://i.vizu.com/a_o_w_640_h_480_q80.jpg "_s << QSizeF(640, 480);
        QTest::newRow("any case") << u"https://i.vizu.com/a/W_10_H_20_x.png"_s << QSizeF(10, 20);
        QTest::newRow("followed by an extension")
            << u"https://i.vizu.com/a_w_640_h_480.png"_s << QSizeF();
        QTest::newRow("not after _ or /") << u"https://i.vizu.com/aw_640_h_480_"_s << QSizeF();
        QTest::newRow("zero width") << u"https://i.vizu.com/a_w_0_h_480_"_s << QSizeF();
        QTest::newRow("none") << u"https://i.vizu.com/a.png"_s << QSizeF();
        QTest::newRow("largest side")
            << u"https://i.vizu.com/a_w_100000_h_1_"_s << QSizeF(100'000, 1);
        // Twenty digits do not fit into a 64-bit integer. The size has to be refused, not wrapped
        // round to some smaller number.
        QTest::newRow("side beyond any widget")
            << u"https://i.vizu.com/a_w_640_h_99999999999999999999_"_s << QSizeF();
    }

    void intrinsicSizes()
    {
        QFETCH(QString, url);
        QFETCH(QSizeF, size);

        QCOMPARE(intrinsicImageSizeFromUrl(url).value_or(QSizeF()), size);
    }

    // Hostile posts: a tree nested far deeper than any stack allows, and a flat post with very
    // many images and escaped dice in one paragraph. Both must go through in linear time.
    void deepTreeWithoutRecursion()
    {
        // The tree is built by hand, so the parser plays no part. One call per level would need
        // 100,000 stack frames, and releasing root at the end goes through the same depth.
        constexpr int depth = 100'000;
        auto root = HtmlNode::createDocument();
        HtmlNode* innermost = root.get();
        for (int i = 0; i < depth; ++i) {
            innermost = innermost->appendChild(HtmlNode::createElement(u"div"_s));
        }
        // A text node holds decoded characters, so the brackets are written plainly here and not
        // as entities.
        innermost->appendChild(HtmlNode::createText(
            u"<dice version=\"1\" count=\"1\" faces=\"6\" results=\"6\" sum=\"6\"></dice>"_s));
        auto img = HtmlNode::createElement(u"img"_s);
        img->setAttribute(u"src"_s, u"https://i.vizu.com/deep.png"_s);
        img->setAttribute(u"data-pelorand-hero-tag"_s, u"forged"_s);
        // The node now belongs to the tree and img must not be used again; the check below reaches
        // it through childAt(1).
        innermost->appendChild(std::move(img));

        ThreadCpuTimer timer;
        timer.start();
        // A hand-built tree has no source text, so the word dice stands in for it, and the
        // conversion must still take place.
        const PreparedImageGallery gallery = preparePostHtml(*root, u"dice", kNamespace);
        qInfo() << "deep tree prepared in" << timer.elapsed() << "ms";
        QCOMPARE(gallery.heroTags, heroTags(1));
        // The text node was nothing but the dice, so the element replaces it completely and no
        // empty text is left beside it. The children are the dice, then the image.
        QCOMPARE(innermost->childCount(), 2);
        QVERIFY(rolledDiceOfElement(*innermost->childAt(0)).has_value());
        QCOMPARE(innermost->childAt(1)->attribute(u"data-pelorand-hero-tag"),
                 u"thread-main:9:image:0"_s);
        QVERIFY2(timer.elapsed() < 30'000, "the passes must stay linear");
    }

    void hugePostInLinearTime()
    {
        constexpr int count = 20'000;
        QString html = u"<p>"_s;
        for (int i = 0; i < count; ++i) {
            // Runs through 1 to 6, so each result is within the faces; i = 7 gives 2. With a
            // single die the result is also the sum, which is why %2 fills both attributes.
            const int face = i % 6 + 1;
            html += u"<img src=\"https://i.vizu.com/%1.png?x-oss-process=s\" "
                    u"data-pelorand-gallery-index=\"0\"> &lt;dice version=\"1\" count=\"1\" "
                    u"faces=\"6\" results=\"%2\" sum=\"%2\"&gt;&lt;/dice&gt; "_s.arg(i)
                        .arg(face);
        }
        // Everything sits in one paragraph, so 20,000 elements go into the same child list.
        // Shifting or rescanning that list for each of them would make the time grow with the
        // square of the count.
        html += u"</p>"_s;
        const auto root = parseHtmlFragment(html);

        ThreadCpuTimer timer;
        timer.start();
        const PreparedImageGallery gallery = preparePostHtml(*root, html, kNamespace);
        qInfo() << "huge post prepared in" << timer.elapsed() << "ms";
        QCOMPARE(gallery.imageUrls.size(), count);
        QCOMPARE(gallery.saveImageUrls.last(), u"https://i.vizu.com/%1.png"_s.arg(count - 1));
        QCOMPARE(gallery.heroTags.last(), u"thread-main:9:image:%1"_s.arg(count - 1));
        QCOMPARE(root->elementsByTagName(u"dice").size(), count);
        // The timer has kept running through the checks above, so they count too. The limit is
        // wide because it is there to catch quadratic growth, not to measure speed.
        QVERIFY2(timer.elapsed() < 30'000, "the passes must stay linear");
    }
};

// This main needs no GUI platform. The moc include has to follow because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPostHtmlPreparation)
#include "test_post_html_preparation.moc"
