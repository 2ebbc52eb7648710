/*
 * Checks how the data for the reply composer and the photo gallery is read from the loosely typed
 * extra that travels with a route. Table rows hand tryParse good and malformed maps; the gallery
 * is also written with toExtra and read back. The two types treat a missing extra differently: the
 * composer accepts it as default data, the gallery refuses it.
 */
#include "navigation/models/photo_gallery_route_data.h"
#include "navigation/models/thread_reply_composer_route_data.h"

#include <QTest>

using namespace Qt::StringLiterals;

using ReplyData = std::optional<ThreadReplyComposerRouteData>;

class TestRouteData final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty ReplyData means the extra was refused, while a filled one with no texts means it
    // was accepted. The comparison keeps these two outcomes apart.
    void replyComposerData_data()
    {
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<ReplyData>("expected");
        QTest::newRow("absent") << QVariant() << ReplyData(ThreadReplyComposerRouteData{});
        // Texts are trimmed, and a member that is present but null counts the same as a missing
        // one.
        QTest::newRow("texts trimmed")
            << QVariant(QVariantMap{{u"contextLabel"_s, u" 回复 1 楼 "_s},
                                    {u"contextPreview"_s, QVariant()}})
            << ReplyData(ThreadReplyComposerRouteData{u"回复 1 楼"_s, std::nullopt});
        QTest::newRow("not a map") << QVariant(u"text"_s) << ReplyData();
        // The number 5 could be converted to text by QVariant, but the parser insists on a real
        // text and refuses the whole extra.
        QTest::newRow("non-text member")
            << QVariant(QVariantMap{{u"contextPreview"_s, 5}}) << ReplyData();
    }

    void replyComposerData()
    {
        QFETCH(QVariant, extra);
        QFETCH(ReplyData, expected);
        QCOMPARE(ThreadReplyComposerRouteData::tryParse(extra), expected);
    }

    void galleryData_data()
    {
        QTest::addColumn<QVariantMap>("extra");
        QTest::addColumn<bool>("valid");
        // The first address is padded on purpose: galleryData compares it with the trimmed form in
        // each accepted row.
        const QVariantList two{u" https://a.test/1.png "_s, u"https://a.test/2.png"_s};
        QTest::newRow("minimal") << QVariantMap{{u"imageUrls"_s, two}} << true;
        QTest::newRow("no images") << QVariantMap{{u"imageUrls"_s, QVariantList{}}} << false;
        QTest::newRow("blank image")
            << QVariantMap{{u"imageUrls"_s, QVariantList{u" "_s}}} << false;
        // Two images allow the indexes 0 and 1, so 2 is the first value past the end.
        QTest::newRow("index out of range")
            << QVariantMap{{u"imageUrls"_s, two}, {u"initialIndex"_s, 2}} << false;
        // A text index is ignored, not converted: the row is valid and opens at image 0, not 1. An
        // integer out of range refuses the gallery instead.
        QTest::newRow("index not integer")
            << QVariantMap{{u"imageUrls"_s, two}, {u"initialIndex"_s, u"1"_s}} << true;
        // One save address for two images is refused, because save addresses are matched to images
        // by position.
        QTest::newRow("save list length")
            << QVariantMap{{u"imageUrls"_s, two}, {u"saveImageUrls"_s, QVariantList{u"x"_s}}}
            << false;
        QTest::newRow("null hero tag")
            << QVariantMap{{u"imageUrls"_s, two}, {u"heroTags"_s, QVariantList{QVariant()}}}
            << false;
        QTest::newRow("image not a text")
            << QVariantMap{{u"imageUrls"_s, QVariantList{u"https://a.test/1.png"_s, 5}}} << false;
        QTest::newRow("images not a list")
            << QVariantMap{{u"imageUrls"_s, u"https://a.test/1.png"_s}} << false;
        // The length is right here, so the blank second item alone causes the refusal.
        QTest::newRow("blank save item")
            << QVariantMap{{u"imageUrls"_s, two},
                           {u"saveImageUrls"_s, QVariantList{u"x"_s, u" "_s}}}
            << false;
        QTest::newRow("null save list")
            << QVariantMap{{u"imageUrls"_s, two}, {u"saveImageUrls"_s, QVariant()}} << true;
        QTest::newRow("negative index")
            << QVariantMap{{u"imageUrls"_s, two}, {u"initialIndex"_s, -1}} << false;
        QTest::newRow("hero tags not a list")
            << QVariantMap{{u"imageUrls"_s, two}, {u"heroTags"_s, u"post:image:0"_s}} << false;
        // Hero tags follow looser rules than save addresses: the list may be shorter than the
        // images, and a tag may be a number. A null tag is still refused.
        QTest::newRow("shorter hero tags")
            << QVariantMap{{u"imageUrls"_s, two}, {u"heroTags"_s, QVariantList{7}}} << true;
    }

    void galleryData()
    {
        QFETCH(QVariantMap, extra);
        QFETCH(bool, valid);
        const auto data = PhotoGalleryRouteData::tryParse(extra);
        QCOMPARE(data.has_value(), valid);
        // No accepted row supplies a usable integer index, so 0 is expected throughout.
        if (data) {
            QCOMPARE(data->imageUrls.first(), u"https://a.test/1.png"_s);
            QCOMPARE(data->initialIndex, 0);
        }
    }

    void galleryRoundTripAndFallbacks()
    {
        PhotoGalleryRouteData data;
        data.imageUrls = {u"https://a.test/1.png"_s, u"https://a.test/2.png"_s};
        data.saveImageUrls =
            QStringList{u"https://a.test/1-full.png"_s, u"https://a.test/2-full.png"_s};
        data.initialIndex = 1;
        // Only one tag for two images, so that reading tag 1 below has to fall back to the second
        // image's address.
        data.heroTags = QVariantList{u"post:image:0"_s};
        const auto read = PhotoGalleryRouteData::tryParse(data.toExtra());
        QVERIFY(read);
        QCOMPARE(read->initialIndex, 1);
        QCOMPARE(read->heroTagAt(0), QVariant(u"post:image:0"_s));
        QCOMPARE(read->heroTagAt(1), QVariant(u"https://a.test/2.png"_s));
        QCOMPARE(read->saveImageUrlAt(1), u"https://a.test/2-full.png"_s);

        // Absent lists leave their keys out; each image is then its own tag and save address.
        PhotoGalleryRouteData plain;
        plain.imageUrls = {u"https://a.test/1.png"_s};
        const QVariantMap extra = plain.toExtra();
        // QVariantMap sorts its keys, which fixes the order of this list. The index is written
        // even when it was never set.
        QCOMPARE(extra.keys(), (QStringList{u"imageUrls"_s, u"initialIndex"_s}));
        const auto readPlain = PhotoGalleryRouteData::tryParse(extra);
        QVERIFY(readPlain);
        QCOMPARE(readPlain->heroTagAt(0), QVariant(u"https://a.test/1.png"_s));
        QCOMPARE(readPlain->saveImageUrlAt(0), u"https://a.test/1.png"_s);
        // Nothing, or something other than a map, is no gallery.
        QVERIFY(!PhotoGalleryRouteData::tryParse(QVariant()));
        QVERIFY(!PhotoGalleryRouteData::tryParse(QVariant(u"https://a.test/1.png"_s)));
    }
};

QTEST_GUILESS_MAIN(TestRouteData)
#include "test_route_data.moc"
