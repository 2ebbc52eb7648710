#include "demo_owned_threads.h"
#include "demo_threads.h"
#include "models/post/post_element_rules.h"
#include "models/post/post_image_urls.h"
#include "services/composer/post_html_read_back.h"
#include "support/thread_edit_round_trip.h"
#include "utils/html/html_node.h"
#include "utils/html/html_parser.h"

#include <QTest>

using namespace Qt::StringLiterals;
namespace round_trip = thread_edit_round_trip;

namespace {

const QString kDomain = u"demo.test"_s;

// What a reader sees of a post and an edit must keep: its words (white space left out) and its
// pictures, in order. A card shows its title; a note inside a note is written as the nested-note
// marker, as a post holds notes one level deep.
struct Visible {
    QString text;
    QStringList pictures;
};

void addText(Visible& visible, const QString& text)
{
    for (const QChar c : text) {
        if (!c.isSpace()) {
            visible.text += c;
        }
    }
}

void addVisible(Visible& visible, const HtmlNode& node, int detailsDepth)
{
    if (node.isText()) {
        addText(visible, node.data());
        return;
    }
    if (node.isElement(u"img")) {
        if (const auto address = normalizePostImageUrl(node.attribute(u"src"))) {
            visible.pictures.append(*address);
        }
        return;
    }
    if (isCardLinkElement(node)) {
        if (const auto card = buildCardLinkData(node); !card.href.isEmpty()) {
            addText(visible, card.title);
            return;
        }
    }
    if (node.isElement(u"details")) {
        if (detailsDepth > 0) {
            addText(visible, post_html_read_back::kNestedDetailsMarkerText.toString());
            return;
        }
        ++detailsDepth;
    }
    for (const auto& child : node.children()) {
        addVisible(visible, *child, detailsDepth);
    }
}

Visible visibleOf(const QString& html)
{
    Visible visible;
    addVisible(visible, *parseHtmlFragment(html), 0);
    return visible;
}

// Where two texts part, with a little of each around it.
QString difference(const QString& saved, const QString& shown)
{
    qsizetype at = 0;
    while (at < saved.size() && at < shown.size() && saved.at(at) == shown.at(at)) {
        ++at;
    }
    const qsizetype from = qMax<qsizetype>(0, at - 20);
    return u"saved: …%1…\nshown: …%2…"_s.arg(saved.mid(from, 80), shown.mid(from, 80));
}

ThreadEditPostData pageOfPost(const QString& postHtml)
{
    ThreadEditPostData page;
    page.tid = u"1"_s;
    page.title = u"演示帖"_s;
    page.htmlV3 = postHtml;
    return page;
}

ThreadEditPostData pageOfOwnThread(const FakeComposerState::Thread& thread)
{
    ThreadEditPostData page;
    page.tid = u"1"_s;
    page.title = thread.title;
    page.content = thread.content;
    page.htmlV3 = json::toQString(thread.format.value("htmlV3", std::string()));
    const Json& document = json::member(thread.format, "jsonV3");
    page.jsonV3 = document.is_object() ? document : Json::object();
    return page;
}

} // namespace

Q_DECLARE_METATYPE(ThreadEditPostData)

// Every post body of the demo forum edited without a change: the first save keeps what a reader
// sees, and a second save writes what the first wrote.
class TestDemoEditRoundTrip final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void savesKeepContentAndSettle_data()
    {
        QTest::addColumn<ThreadEditPostData>("page");
        // What the reader saw: the post as the thread page shows it.
        QTest::addColumn<QString>("shown");
        for (const FakeThread& thread : demoThreads(kDomain)) {
            QTest::addRow("%s", qPrintable(thread.tid))
                << pageOfPost(thread.content) << thread.content;
            for (const FakeThreadReply& reply : thread.replies) {
                QTest::addRow("%s reply %s", qPrintable(thread.tid), qPrintable(reply.pid))
                    << pageOfPost(reply.content) << reply.content;
            }
        }
        for (const FakeComposerState::Thread& thread : demoOwnedThreads(kDomain)) {
            const ThreadEditPostData page = pageOfOwnThread(thread);
            QTest::addRow("own thread %s", qPrintable(thread.title))
                << page << (page.htmlV3.isEmpty() ? page.content : page.htmlV3);
        }
    }

    void savesKeepContentAndSettle()
    {
        QFETCH(ThreadEditPostData, page);
        QFETCH(QString, shown);
        const auto first = round_trip::save(page);
        const Visible before = visibleOf(shown);
        const Visible after = visibleOf(first.postHtml);
        QVERIFY2(after.text == before.text, qPrintable(difference(after.text, before.text)));
        QCOMPARE(after.pictures, before.pictures);
        const auto second = round_trip::save(round_trip::pageOf(first));
        QCOMPARE(second.postHtml, first.postHtml);
        QCOMPARE(second.webHtml, first.webHtml);
        QCOMPARE(second.jsonV3, first.jsonV3);
    }
};

QTEST_GUILESS_MAIN(TestDemoEditRoundTrip)
#include "test_demo_edit_round_trip.moc"
