#include "services/composer/video_upload_config_exception.h"
#include "services/composer/video_upload_config_reader.h"

#include <QTest>

using namespace Qt::StringLiterals;
namespace reader = videoUploadConfigReader;

Q_DECLARE_METATYPE(reader::RawChannelConfig)

namespace {

const QUrl kPage(u"https://bbs.vizu.com/newpost/788"_s);

QStringList urlTexts(const QList<QUrl>& urls)
{
    QStringList texts;
    for (const QUrl& url : urls) {
        texts.append(url.toString());
    }
    return texts;
}

QString resolverFailure(const QString& runtime)
{
    try {
        reader::chunkResolver(runtime,
                              QUrl(u"https://cdn.vizu.com/_next/static/chunks/webpack-y.js"_s));
    } catch (const VideoUploadConfigException& error) {
        return error.message();
    }
    return {};
}

QString entry(const QString& kind, const QString& sk, const QString& tail = {})
{
    return kind + u":{appId:\"bbs\",module:\"video\",path:\"bbs/video\",sk:\""_s + sk +
           u"\",action:\"upload\""_s + tail + u"}"_s;
}

} // namespace

class TestVideoUploadConfigReader final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resolvesScriptSources_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("urls");
        QTest::newRow("scheme-relative, root-relative, blank and duplicate")
            << u"<script src=\"//cdn.vizu.com/a.js\"></script><script src=\" /b.js \"></script>"
               "<script src=\"  \"></script><script>inline()</script>"
               "<script src=\"/b.js\"></script><script src=\"c/d.js\"></script>"_s
            << QStringList{u"https://cdn.vizu.com/a.js"_s, u"https://bbs.vizu.com/b.js"_s,
                           u"https://bbs.vizu.com/newpost/c/d.js"_s};
        QTest::newRow("no scripts") << u"<p>请先登录</p>"_s << QStringList{};
    }

    void resolvesScriptSources()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, urls);
        QCOMPARE(urlTexts(reader::scriptUrls(html, kPage)), urls);
    }

    void findsLazyChunkIds_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("12 twice and 3 once, ascending")
            << u"n.e(12).then();n.e(3);Promise.all([n.e(12)])"_s << QList<qint64>{3, 12};
        QTest::newRow("not digits or not closed")
            << u"n.e(x);n.e();n.e(5;n.e(7 );.e(8)"_s << QList<qint64>{8};
        QTest::newRow("a number too long for an id")
            << u".e(99999999999999999999999)"_s << QList<qint64>{};
        QTest::newRow("none") << u"function(){}"_s << QList<qint64>{};
    }

    void findsLazyChunkIds()
    {
        QFETCH(QString, script);
        QFETCH(QList<qint64>, ids);
        QCOMPARE(reader::lazyChunkIds(script), ids);
    }

    void resolvesChunkUrls()
    {
        const QString runtime =
            u"r.u=function(e){return\"static/chunks/\"+({7:\"vendor\"}[e]||e)+\".\"+"
            "{3:\"h3\",12:\"abc\",12:\"def\",5:\"\"}[e]+\".js\"}"_s;
        const auto resolver = reader::chunkResolver(
            runtime, QUrl(u"https://cdn.vizu.com/_next/static/chunks/webpack-y.js"_s));
        QCOMPARE(resolver.baseUrl.toString(), u"https://cdn.vizu.com/_next/static/chunks/"_s);
        // Unnamed: the id itself; a later pair of the same id wins.
        QCOMPARE(resolver.chunkUrl(12)->toString(),
                 u"https://cdn.vizu.com/_next/static/chunks/12.def.js"_s);
        QCOMPARE(resolver.chunkUrl(3)->toString(),
                 u"https://cdn.vizu.com/_next/static/chunks/3.h3.js"_s);
        // Named but without a hash, or with an empty one (no pair at all): skipped.
        QVERIFY(!resolver.chunkUrl(7));
        QVERIFY(!resolver.chunkUrl(5));
    }

    void refusesRuntimesWithoutTheMap_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QString>("message");
        const QString noLogic = u"未能在 webpack runtime 中定位到 chunk URL 生成逻辑。"_s;
        const QString noMap = u"未能在 webpack runtime 中解析 chunk 映射。"_s;
        QTest::newRow("no static/chunks/") << u"{1:\"a\"}{1:\"b\"}"_s << noLogic;
        QTest::newRow("one group") << u"static/chunks/\"+{1:\"a\"}[e]"_s << noMap;
        QTest::newRow("second group past the window")
            << u"static/chunks/{1:\"a\"}"_s + QString(700, u'x') + u"{1:\"b\"}"_s << noMap;
        QTest::newRow("unclosed") << u"static/chunks/{1:\"a\"{1:\"b\""_s << noMap;
    }

    void refusesRuntimesWithoutTheMap()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, message);
        QCOMPARE(resolverFailure(runtime), message);
    }

    void readsChannelEntries_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("hasVideo");
        QTest::addColumn<reader::RawChannelConfig>("video");
        const reader::RawChannelConfig second{u"bbs"_s,  u"video"_s,  u"bbs/video"_s,
                                              u"sk-2"_s, u"upload"_s, std::nullopt};
        reader::RawChannelConfig hosted = second;
        hosted.sk = u"sk-h"_s;
        hosted.host = u"v.vizu.com"_s;
        QTest::newRow("two VIDEO entries: the second")
            << u"x={"_s + entry(u"VIDEO"_s, u"sk-1"_s) + u","_s + entry(u"VIDEO"_s, u"sk-2"_s) +
                   u"}"_s
            << true << second;
        QTest::newRow("with host")
            << entry(u"VIDEO"_s, u"sk-h"_s, u",host:\"v.vizu.com\""_s) << true << hosted;
        QTest::newRow("only IMAGE and APK") << entry(u"IMAGE"_s, u"a"_s) + entry(u"APK"_s, u"b"_s)
                                            << false << reader::RawChannelConfig{};
        QTest::newRow("keys out of order")
            << u"VIDEO:{module:\"video\",appId:\"bbs\",path:\"p\",sk:\"s\",action:\"a\"}"_s << false
            << reader::RawChannelConfig{};
        QTest::newRow("a space after a comma")
            << u"VIDEO:{appId:\"bbs\", module:\"video\",path:\"p\",sk:\"s\",action:\"a\"}"_s
            << false << reader::RawChannelConfig{};
        QTest::newRow("an empty value")
            << u"VIDEO:{appId:\"bbs\",module:\"\",path:\"p\",sk:\"s\",action:\"a\"}"_s << false
            << reader::RawChannelConfig{};
        QTest::newRow("lower-case kind")
            << entry(u"video"_s, u"s"_s) << false << reader::RawChannelConfig{};
        QTest::newRow("a megabyte without a match")
            << u"VIDEO:{appId:\""_s + QString(1 << 20, u'a') << false << reader::RawChannelConfig{};
    }

    void readsChannelEntries()
    {
        QFETCH(QString, script);
        QFETCH(bool, hasVideo);
        QFETCH(reader::RawChannelConfig, video);
        const auto entries = reader::channelEntries(script);
        QCOMPARE(entries.contains(u"VIDEO"_s), hasVideo);
        if (hasVideo) {
            QCOMPARE(entries.value(u"VIDEO"_s), video);
        }
    }
};

QTEST_GUILESS_MAIN(TestVideoUploadConfigReader)
#include "test_video_upload_config_reader.moc"
