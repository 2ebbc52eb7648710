/*
 * Checks the rules that turn a media address and a content type into a download address and a file
 * name. The functions under test take values and return values, so there is no server, disk or
 * shared state, and the tests may run in any order. Each pair of slots is a table and a check that
 * passes one row to the function and compares the result. The tables follow the path of a save:
 * find an extension, take a name from the address, clean it, number it when needed, and undo
 * preview transforms on GIF addresses.
 */
#include "services/media/media_save_service.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace mediaSaveService;

namespace {

// Passed in as the current time, so that names built from it are the same on each run. It shows up
// where a name has nothing usable in it, as in 1700000000123.jpg.
constexpr qint64 nowMs = 1'700'000'000'123;

} // namespace

// Many slots bear the name of the function they test. Inside the class that name finds the slot
// first, so the calls are qualified with mediaSaveService:: despite the using directive. Calls
// without a slot of that name, such as isGifImageUri(), need no prefix.
class TestMediaSaveRules final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The extension runs from the last dot to the end, with the dot and in its original case:
    // a.b.JPG gives .JPG. A dot in first or last place gives none, which also means that a name
    // such as .jpg counts as having no extension.
    void extractExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("extension");
        // A typed empty value, because QTest requires the type streamed into a row to match the
        // column's type. A bare std::nullopt would not.
        const std::optional<QString> none;
        QTest::newRow("plain") << u"a.jpg"_s << std::optional(u".jpg"_s);
        QTest::newRow("last dot, case kept") << u"a.b.JPG"_s << std::optional(u".JPG"_s);
        QTest::newRow("dot first") << u".jpg"_s << none;
        QTest::newRow("dot last") << u"a."_s << none;
        QTest::newRow("no dot") << u"noext"_s << none;
        QTest::newRow("empty") << QString() << none;
    }
    void extractExtension()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, extension);
        QCOMPARE(mediaSaveService::extractExtension(name), extension);
    }

    // Only types in a fixed table give an extension. For others the result is empty and not a
    // guess, which leaves the choice of a default to resolveFileExtension().
    void fileExtensionForMimeType_data()
    {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<std::optional<QString>>("extension");
        const std::optional<QString> none;
        QTest::newRow("jpeg") << u"image/jpeg"_s << std::optional(u".jpg"_s);
        // Parameters after the semicolon are cut off, blanks trimmed and case ignored, so this is
        // looked up as video/mp4.
        QTest::newRow("parameters, case, blanks")
            << u" Video/MP4 ; codecs=\"avc1\""_s << std::optional(u".mp4"_s);
        QTest::newRow("quicktime") << u"video/quicktime"_s << std::optional(u".mov"_s);
        QTest::newRow("playlist") << u"application/vnd.apple.mpegurl"_s
                                  << std::optional(u".m3u8"_s);
        QTest::newRow("heic") << u"image/heic"_s << std::optional(u".heic"_s);
        QTest::newRow("svg is not in the table") << u"image/svg+xml"_s << none;
        QTest::newRow("bytes") << u"application/octet-stream"_s << none;
        QTest::newRow("html") << u"text/html"_s << none;
        QTest::newRow("none") << QString() << none;
    }
    void fileExtensionForMimeType()
    {
        QFETCH(QString, contentType);
        QFETCH(std::optional<QString>, extension);
        QCOMPARE(mediaSaveService::fileExtensionForMimeType(contentType), extension);
    }

    // Shows the order of sources: an accepted extension in the name, then the content type, then a
    // default of .jpg for images and .mp4 for videos. The name comes first so that its spelling
    // survives, as with .jpeg or .JPG. An extension that is not accepted is passed over: a.exe
    // sent as image/png becomes .png, and a.hta sent as text/html falls through to .jpg.
    void resolveFileExtension_data()
    {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("extension");
        QTest::newRow("name wins over the type")
            << u"image/png"_s << std::optional(u"a.JPG"_s) << false << u".JPG"_s;
        QTest::newRow("jpeg spelling kept")
            << u"image/jpeg"_s << std::optional(u"a.jpeg"_s) << false << u".jpeg"_s;
        QTest::newRow("program extension: the type's")
            << u"image/png"_s << std::optional(u"a.exe"_s) << false << u".png"_s;
        QTest::newRow("unknown extension, unknown type: image default")
            << u"text/html"_s << std::optional(u"a.hta"_s) << false << u".jpg"_s;
        QTest::newRow("no name, video default")
            << QString() << std::optional<QString>() << true << u".mp4"_s;
        QTest::newRow("no name, from the type")
            << u"video/webm"_s << std::optional<QString>() << true << u".webm"_s;
    }
    void resolveFileExtension()
    {
        QFETCH(QString, contentType);
        QFETCH(std::optional<QString>, name);
        QFETCH(bool, video);
        QFETCH(QString, extension);
        QCOMPARE(mediaSaveService::resolveFileExtension(
                     contentType, name, video ? SavedMediaType::video : SavedMediaType::image),
                 extension);
    }

    // Takes the last segment of the path, decoded and trimmed, and gives nothing when it has no
    // extension. Names in the query or the fragment do not count, although in the first row both
    // look like files.
    void resolveOriginalFileName_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<std::optional<QString>>("name");
        const std::optional<QString> none;
        QTest::newRow("last segment")
            << u"http://h/d/a.jpg?n=b.png#c.gif"_s << std::optional(u"a.jpg"_s);
        QTest::newRow("decoded") << u"http://h/x%3Ay%3F.png"_s << std::optional(u"x:y?.png"_s);
        // The path is split before it is decoded, so an encoded slash ends up inside the name. The
        // result is therefore not yet fit to be a file name: sanitizeFileName() is what replaces
        // such characters.
        QTest::newRow("encoded slash stays in the name")
            << u"http://h/a%2F..%2Fb.jpg"_s << std::optional(u"a/../b.jpg"_s);
        QTest::newRow("trimmed") << u"http://h/%20a.jpg%20"_s << std::optional(u"a.jpg"_s);
        QTest::newRow("chinese") << u"http://h/%E5%9B%BE.png"_s << std::optional(u"图.png"_s);
        QTest::newRow("no extension") << u"http://h/video/12345"_s << none;
        QTest::newRow("folder") << u"http://h/dir/"_s << none;
        QTest::newRow("root") << u"http://h"_s << none;
    }
    void resolveOriginalFileName()
    {
        QFETCH(QString, address);
        QFETCH(std::optional<QString>, name);
        QCOMPARE(mediaSaveService::resolveOriginalFileName(QUrl(address)), name);
    }

    // The rules meet in one name, so their order matters: trim, replace refused characters, fall
    // back to the time if nothing usable is left, then settle the extension and device names. The
    // extension passed in is used when the name has none or has a program's. An accepted one
    // already there is kept, so photo.JPG does not change.
    void sanitizeFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("sanitized");
        const QString now = QString::number(nowMs);
        QTest::newRow("kept") << u"photo.JPG"_s << u".jpg"_s << u"photo.JPG"_s;
        // The outer blanks go, and each of the nine refused characters becomes one underscore.
        QTest::newRow("refused characters")
            << u" a<b>c:d\"e/f\\g|h?i*.png "_s << u".png"_s << u"a_b_c_d_e_f_g_h_i_.png"_s;
        QTest::newRow("control characters") << u"a\u0001b\tc.jpg"_s << u".jpg"_s << u"a_b_c.jpg"_s;
        // Both kinds of slash are replaced, so the dots remain but no longer lead to a parent
        // folder.
        QTest::newRow("path climbing") << u"../..\\b.jpg"_s << u".jpg"_s << u".._.._b.jpg"_s;
        QTest::newRow("empty") << u"  "_s << u".jpg"_s << now + u".jpg"_s;
        QTest::newRow("dot") << u"."_s << u".jpg"_s << now + u".jpg"_s;
        QTest::newRow("dot dot") << u".."_s << u".mp4"_s << now + u".mp4"_s;
        QTest::newRow("extension added") << u"clip"_s << u".mp4"_s << u"clip.mp4"_s;
        // Agrees with extractExtension(): a dot in first place starts no extension, so one is
        // added.
        QTest::newRow("hidden name gets one") << u".jpg"_s << u".jpg"_s << u".jpg.jpg"_s;
        QTest::newRow("program") << u"evil.exe"_s << u".jpg"_s << u"evil.jpg"_s;
        QTest::newRow("screen saver") << u"x.SCR"_s << u".png"_s << u"x.png"_s;
        QTest::newRow("shortcut") << u"a.b.lnk"_s << u".jpg"_s << u"a.b.jpg"_s;
        QTest::newRow("html application") << u"page.hta"_s << u".jpg"_s << u"page.jpg"_s;
        // The colon is replaced first, which gives a.jpg_evil.exe. Then the last extension is seen
        // to be a program's and is exchanged.
        QTest::newRow("data stream") << u"a.jpg:evil.exe"_s << u".jpg"_s << u"a.jpg_evil.jpg"_s;
        // Windows drops trailing dots from file names, so evil.exe with a dot behind it would be
        // stored as evil.exe. The ending has to be recognized in spite of the dot.
        QTest::newRow("trailing dot") << u"evil.exe."_s << u".jpg"_s << u"evil.jpg"_s;
        // The four characters after the a, two spaces and two dots, each become an underscore
        // before .gif is added.
        QTest::newRow("trailing dots and spaces") << u"a . ."_s << u".gif"_s << u"a____.gif"_s;
        // Windows reserves these names for devices whatever extension follows. The part before the
        // first dot decides, in any case and without trailing spaces, and it is replaced by an
        // underscore: Lpt9.tar.png becomes _.tar.png.
        QTest::newRow("device") << u"CON"_s << u".jpg"_s << u"_.jpg"_s;
        QTest::newRow("device with extension") << u"nul.png"_s << u".jpg"_s << u"_.png"_s;
        QTest::newRow("device with two extensions")
            << u"Lpt9.tar.png"_s << u".png"_s << u"_.tar.png"_s;
        QTest::newRow("device before spaces") << u"aux  .mp4"_s << u".mp4"_s << u"_.mp4"_s;
        // Windows treats the superscript digits 1, 2 and 3 like plain ones in device names.
        QTest::newRow("device with superscript digit") << u"COM¹.jpg"_s << u".jpg"_s << u"_.jpg"_s;
        QTest::newRow("prn") << u"prn.jpg"_s << u".jpg"_s << u"_.jpg"_s;
        // The device rule needs a full match of the first part. A longer word, the digit 0 or a
        // device name after the first dot leaves the name alone.
        QTest::newRow("not a device: longer") << u"CONSOLE.jpg"_s << u".jpg"_s << u"CONSOLE.jpg"_s;
        QTest::newRow("not a device: COM0") << u"COM0.jpg"_s << u".jpg"_s << u"COM0.jpg"_s;
        QTest::newRow("not a device: inside") << u"my.con.jpg"_s << u".jpg"_s << u"my.con.jpg"_s;
    }
    void sanitizeFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, sanitized);
        QCOMPARE(mediaSaveService::sanitizeFileName(name, extension, nowMs), sanitized);
    }

    // Gives the name to try on a given attempt. Attempt 0 is the name itself, and later ones put
    // the number before the last extension, so that the file keeps its type: a.b.jpg on attempt 2
    // gives a.b_2.jpg.
    void uniqueFileCandidate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("attempt");
        QTest::addColumn<QString>("candidate");
        QTest::newRow("first") << u"a.jpg"_s << 0 << u"a.jpg"_s;
        QTest::newRow("second") << u"a.jpg"_s << 1 << u"a_1.jpg"_s;
        QTest::newRow("third") << u"a.b.jpg"_s << 2 << u"a.b_2.jpg"_s;
        QTest::newRow("no extension") << u"clip"_s << 1 << u"clip_1"_s;
    }
    void uniqueFileCandidate()
    {
        QFETCH(QString, name);
        QFETCH(int, attempt);
        QFETCH(QString, candidate);
        QCOMPARE(mediaSaveService::uniqueFileCandidate(name, attempt), candidate);
    }

    // The result is the index just past .gif, so the text up to it is the address without
    // decoration. In /b.gif!thumb that is 6, which leaves /b.gif.
    void gifExtensionEndIndex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qsizetype>>("end");
        const std::optional<qsizetype> none;
        QTest::newRow("at the end") << u"/a.gif"_s << std::optional<qsizetype>(6);
        QTest::newRow("any case") << u"/A.GiF"_s << std::optional<qsizetype>(6);
        QTest::newRow("decoration") << u"/b.gif!thumb"_s << std::optional<qsizetype>(6);
        QTest::newRow("folder after") << u"/c.gif/x"_s << std::optional<qsizetype>(6);
        // A letter or digit right after .gif makes it another word, so it is no match. The search
        // then goes on: in /d.gif2.gif the first is passed over and the second ends at 7 + 4 = 11.
        QTest::newRow("gifv") << u"/c.gifv"_s << none;
        QTest::newRow("gif2") << u"/d.gif2"_s << none;
        QTest::newRow("later one counts") << u"/d.gif2.gif"_s << std::optional<qsizetype>(11);
        QTest::newRow("no dot") << u"/gif"_s << none;
        QTest::newRow("empty") << QString() << none;
    }
    void gifExtensionEndIndex()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qsizetype>, end);
        QCOMPARE(mediaSaveService::gifExtensionEndIndex(text), end);
    }

    // Tells two questions apart. An address looks like a GIF when its path has .gif with a proper
    // end anywhere, and is one when the path ends there. A decorated address is the first but not
    // the second. Both look at the decoded path and leave the query out.
    void gifAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("looksLikeGif");
        QTest::addColumn<bool>("isGif");
        QTest::newRow("gif") << u"http://h/a.gif?x=1"_s << true << true;
        QTest::newRow("encoded dot") << u"http://h/a%2Egif"_s << true << true;
        QTest::newRow("decorated") << u"http://h/a.gif!thumb"_s << true << false;
        QTest::newRow("only in the query") << u"http://h/a.jpg?f=.gif"_s << false << false;
        QTest::newRow("gifv") << u"http://h/a.gifv"_s << false << false;
    }
    void gifAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, looksLikeGif);
        QFETCH(bool, isGif);
        QCOMPARE(looksLikeGifImage(QUrl(address)), looksLikeGif);
        QCOMPARE(isGifImageUri(QUrl(address)), isGif);
    }

    // For a GIF saved as an image, the decoration behind .gif, the preview query and the fragment
    // go, so that the original file is fetched. Other images and videos keep their address
    // unchanged, even with the same query, because the rule applies to GIF paths alone.
    void resolveDownloadUri_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("download");
        QTest::newRow("preview query dropped")
            << u"http://h/a.gif?x-oss-process=image/resize,w_100"_s << false << u"http://h/a.gif"_s;
        QTest::newRow("decoration cut")
            << u"https://h:8443/p/b.gif!thumb"_s << false << u"https://h:8443/p/b.gif"_s;
        QTest::newRow("fragment dropped") << u"http://h/a.gif#f"_s << false << u"http://h/a.gif"_s;
        // Cutting must not decode the rest of the path. An encoded question mark turned back into
        // a plain one would start a query and change the address.
        QTest::newRow("path stays encoded")
            << u"http://h/a%20b%3F.gif!t"_s << false << u"http://h/a%20b%3F.gif"_s;
        QTest::newRow("plain gif unchanged") << u"http://h/a.gif"_s << false << u"http://h/a.gif"_s;
        QTest::newRow("video unchanged")
            << u"http://h/a.gif?x-oss-process=x"_s << true << u"http://h/a.gif?x-oss-process=x"_s;
        QTest::newRow("not a gif")
            << u"http://h/a.jpg?x-oss-process=x"_s << false << u"http://h/a.jpg?x-oss-process=x"_s;
        QTest::newRow("gifv") << u"http://h/a.gifv?x-oss-process=x"_s << false
                              << u"http://h/a.gifv?x-oss-process=x"_s;
    }
    void resolveDownloadUri()
    {
        QFETCH(QString, address);
        QFETCH(bool, video);
        QFETCH(QString, download);
        const QUrl resolved = mediaSaveService::resolveDownloadUri(
            QUrl(address), video ? SavedMediaType::video : SavedMediaType::image);
        // The fully encoded form is compared because the default form may show some characters
        // decoded and hide a difference.
        QCOMPARE(resolved.toString(QUrl::FullyEncoded), download);
    }

    // Removes query items that ask for a converted preview and keeps the others with their
    // encoding and the fragment. With the last item gone, the question mark goes too. If there is
    // nothing to remove, the result is empty and not an unchanged address, so a caller can tell
    // the cases apart.
    void stripGifPreviewTransformQuery_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("stripped"); // empty: nothing to strip
        QTest::newRow("one of several") << u"http://h/a.gif?x-oss-process=image/resize&keep=1#f"_s
                                        << u"http://h/a.gif?keep=1#f"_s;
        QTest::newRow("name trimmed and any case")
            << u"http://h/a.gif?%20X-OSS-Process=a"_s << u"http://h/a.gif"_s;
        QTest::newRow("marker in the name")
            << u"http://h/a.gif?imageMogr2/format/webp"_s << u"http://h/a.gif"_s;
        // Items are dropped by name: one value of f holds the marker, so f=png goes with it, and
        // only k remains.
        QTest::newRow("marker in one value drops every value of the name")
            << u"http://h/a.gif?f=png&f=format,webp&k=a%20b"_s << u"http://h/a.gif?k=a%20b"_s;
        QTest::newRow("image view marker")
            << u"http://h/a.gif?v=imageView2/2/w/100&k=v"_s << u"http://h/a.gif?k=v"_s;
        QTest::newRow("no marker") << u"http://h/a.gif?k=v"_s << QString();
        QTest::newRow("no query") << u"http://h/a.gif"_s << QString();
    }
    void stripGifPreviewTransformQuery()
    {
        QFETCH(QString, address);
        QFETCH(QString, stripped);
        const std::optional<QUrl> result =
            mediaSaveService::stripGifPreviewTransformQuery(QUrl(address));
        // An empty expected text stands for no result, so presence is compared before the address
        // is read.
        QCOMPARE(result.has_value(), !stripped.isEmpty());
        if (result) {
            QCOMPARE(result->toString(QUrl::FullyEncoded), stripped);
        }
    }

    // The WebP markers are found anywhere in the text and in any case, with a comma, slash or
    // equals sign before the format. The imageMogr2 marker counts only at the start, after blanks
    // are skipped.
    void containsWebpTransformMarker_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("marker");
        QTest::newRow("comma") << u"image/format,WEBP"_s << true;
        QTest::newRow("slash") << u"x/format/webp/q/80"_s << true;
        QTest::newRow("equals") << u"format=webp"_s << true;
        QTest::newRow("qiniu mogr at the start") << u"  imageMogr2/thumbnail/100"_s << true;
        QTest::newRow("qiniu mogr later") << u"x/imageMogr2/thumbnail"_s << false;
        QTest::newRow("other format") << u"format,png"_s << false;
    }
    void containsWebpTransformMarker()
    {
        QFETCH(QString, text);
        QFETCH(bool, marker);
        QCOMPARE(mediaSaveService::containsWebpTransformMarker(text), marker);
    }

    // A missing folder and one made of blanks both give the text for the default download folder.
    // Otherwise the folder is shown trimmed, with blanks inside the path left alone.
    void describeMediaSaveDestination_data()
    {
        QTest::addColumn<std::optional<QString>>("folder");
        QTest::addColumn<QString>("description");
        QTest::newRow("none") << std::optional<QString>() << u"默认下载目录"_s;
        QTest::newRow("blank") << std::optional(u" \t "_s) << u"默认下载目录"_s;
        QTest::newRow("trimmed") << std::optional(u"  D:\\图片  "_s) << u"D:\\图片"_s;
    }
    void describeMediaSaveDestination()
    {
        QFETCH(std::optional<QString>, folder);
        QFETCH(QString, description);
        QCOMPARE(mediaSaveService::describeMediaSaveDestination(folder), description);
    }
};

// No GUI application is created, since these rules work on strings and addresses only.
QTEST_GUILESS_MAIN(TestMediaSaveRules)
#include "test_media_save_rules.moc"
