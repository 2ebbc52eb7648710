/*
 * Feeds addresses to the link parser and compares the in-app location it gives back. Rows from
 * forms_data() reach forms() one at a time, where a link the parser declines and an empty location
 * count as the same result. The last test builds the parser on another domain to show that the
 * accepted hosts follow the endpoints it is given.
 */
#include "navigation/vizu_app_link_parser.h"

#include <QTest>

class TestVizuAppLinkParser final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void forms_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("location");
        const auto row = [](const char* name, const char* link, const char* location) {
            QTest::newRow(name) << QString::fromUtf8(link) << QString::fromUtf8(location);
        };
        // Empty location: not a link the program opens itself.
        row("thread", "https://bbs.vizu.com/123.html", "/thread/123");
        row("thread page", "https://bbs.vizu.com/123-4.html", "/thread/123?page=4");
        // The number of digits decides the kind of author id: eight here give onlyPuid, thirteen
        // in the next row give onlyEuid. Ten digits match neither, and the whole link is declined
        // rather than opened without its author filter.
        row("thread author puid and page", "https://bbs.vizu.com/123_12345678-2.html",
            "/thread/123?page=2&onlyPuid=12345678");
        row("thread author euid", "https://bbs.vizu.com/123_1234567890123.html",
            "/thread/123?onlyEuid=1234567890123");
        row("thread author of ten digits", "https://bbs.vizu.com/123_1234567890.html", "");
        // A page of 0 in the path counts as no page, so page=5 from the query is used; without a
        // query the location carries no page.
        row("thread page 0 takes the query", "https://bbs.vizu.com/123-0.html?page=5",
            "/thread/123?page=5");
        row("thread page 0 without query", "https://bbs.vizu.com/123-0.html", "/thread/123");
        row("thread query page not a number", "https://bbs.vizu.com/123.html?page=x",
            "/thread/123");
        row("relative path", "/123.html", "/thread/123");
        row("bare thread path", "123.html", "/thread/123");
        row("protocol relative", "//bbs.vizu.com/123.html", "/thread/123");
        row("host without scheme", "bbs.vizu.com/123.html", "/thread/123");
        // A generic URL reader may take the text before the colon for a scheme, so this form needs
        // its own row.
        row("host and port without scheme", "bbs.vizu.com:8080/123.html", "/thread/123");
        row("upper case", "HTTPS://BBS.VIZU.COM/123.HTML", "/thread/123");
        row("upper case host without scheme", "BBS.Vizu.com/123.Html", "/thread/123");
        row("blanks around", "  https://bbs.vizu.com/123.html\n", "/thread/123");
        row("plain http", "http://bbs.vizu.com/123.html", "/thread/123");
        row("reply quoteId", "https://bbs.vizu.com/reply/x/456?quoteId=789",
            "/thread/456?targetPid=789");
        // The value is percent-decoded and then trimmed: "%20789%20" becomes "789".
        row("reply targetPid", "https://bbs.vizu.com/REPLY/x/456?targetPid=%20789%20",
            "/thread/456?targetPid=789");
        row("reply quoteId wins", "https://bbs.vizu.com/reply/x/456?targetPid=1&quoteId=2",
            "/thread/456?targetPid=2");
        row("reply without target", "https://bbs.vizu.com/reply/x/456", "/thread/456");
        row("reply too short", "https://bbs.vizu.com/reply/456", "");
        row("other forum path", "https://bbs.vizu.com/news/123", "");
        row("share", "https://m.vizu.com/bbs-share/123.html", "/thread/123");
        row("share upper case", "m.vizu.com/BBS-SHARE/123.HTML", "/thread/123");
        row("share other path", "https://m.vizu.com/123.html", "");
        row("user puid", "https://my.vizu.com/12345678", "/user/12345678?idType=puid");
        row("user euid with more path", "https://my.vizu.com/1234567890123/posts",
            "/user/1234567890123?idType=euid");
        row("user ten digits", "https://my.vizu.com/1234567890", "");
        row("user without path", "https://my.vizu.com/", "");
        row("user host without path", "my.vizu.com", "");
        row("other host", "https://example.com/123.html", "");
        // The forum's host name stands in the middle of this one, so a search for it inside the
        // host would wrongly match.
        row("host that only ends like the forum", "https://evilbbs.vizu.com.example/123.html", "");
        row("ftp", "ftp://bbs.vizu.com/123.html", "");
        row("javascript", "javascript:alert(1)", "");
        row("mailto", "mailto:someone@vizu.com", "");
        row("empty", "   ", "");
    }

    void forms()
    {
        QFETCH(QString, link);
        QFETCH(QString, location);
        const VizuAppLinkParser parser(ForumEndpoints::production());
        // value_or() folds a declined link into the empty string that the table uses for it.
        QCOMPARE(parser.tryParseLocation(link).value_or(QString()), location);
    }

    void hostsComeFromTheEndpoints()
    {
        const ForumEndpoints endpoints =
            ForumEndpoints::forDomain(QStringLiteral("http"), QStringLiteral("vizu.test"), QUrl());
        const VizuAppLinkParser parser(endpoints);
        QCOMPARE(parser.tryParseLocation(QStringLiteral("bbs.vizu.test/9.html")),
                 QStringLiteral("/thread/9"));
        // Compared with std::nullopt itself, which is stricter than the table: an empty location
        // would not pass here.
        QCOMPARE(parser.tryParseLocation(QStringLiteral("https://bbs.vizu.com/9.html")),
                 std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestVizuAppLinkParser)
#include "test_vizu_app_link_parser.moc"
