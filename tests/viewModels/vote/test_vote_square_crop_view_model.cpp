/*
 * Checks the square crop of a picked picture: the selection arithmetic, the pixels cut out, the
 * file written and the states after loading. A six-pixel picture with one colour per letter lets
 * turned and cut results be compared as strings such as "EB/FC". Loading finishes later, so the
 * tests call load() and poll loadState() before going on. confirm() then takes a selection in the
 * coordinates of the turned picture, plus the number of clockwise quarter turns, and writes a new
 * file into the crop folder.
 */
#include "platform/composer_local_files.h"
#include "services/vote/vote_crop_temp_file_service.h"
#include "support/task_runner.h"
#include "support/try_hang_guard.h"
#include "viewModels/vote/square_crop_selection.h"
#include "viewModels/vote/vote_square_crop_view_model.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
namespace sel = square_crop_selection;

namespace {

// The signature and header chunk of a PNG of that size, and nothing else.
QByteArray pngHeaderDeclaring(quint32 width, quint32 height)
{
    // PNG stores its integers with the highest byte first: 13 becomes 00 00 00 0d.
    const auto bigEndian = [](quint32 value) {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i) {
            bytes[i] = char((value >> (24 - 8 * i)) & 0xff);
        }
        return bytes;
    };
    // The checksum covers the chunk's type and data but not its length, so the length is kept out
    // of this array until the end.
    QByteArray chunk = QByteArrayLiteral("IHDR") + bigEndian(width) + bigEndian(height);
    // Completes the 13 data bytes announced below: 4 for the width, 4 for the height and these 5.
    chunk.append(QByteArray::fromHex("0802000000"));
    quint32 crc = 0xffffffffu;
    for (const char byte : std::as_const(chunk)) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // The bracket is all ones when the lowest bit is set and zero otherwise, so the
            // constant is mixed in without a branch.
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    // The checksum is stored inverted. It has to be right, so that a reader gets as far as the
    // declared size instead of stopping at a damaged header.
    return QByteArray::fromHex("89504e470d0a1a0a") + bigEndian(13) + chunk + bigEndian(~crc);
}

// A 3 × 2 picture whose pixels are the letters A B C over D E F.
QImage letterPicture()
{
    QImage image(3, 2, QImage::Format_RGB32);
    const QString letters = u"ABCDEF"_s;
    for (int i = 0; i < letters.size(); ++i) {
        // Gives six distinct opaque colours, from (40, 255, 0) for A to (240, 105, 35) for F, so a
        // pixel identifies its letter.
        image.setPixel(i % 3, i / 3, qRgb(40 * (i + 1), 255 - 30 * i, 7 * i));
    }
    return image;
}

// The picture's pixels as letters, rows joined by "/".
QString lettersOf(const QImage& image)
{
    const QImage source = letterPicture();
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x) {
            // Stays "?" when no colour matches exactly, so a blended or scaled pixel shows up in
            // the comparison.
            QChar letter = u'?';
            for (int i = 0; i < 6; ++i) {
                if (image.pixel(x, y) == source.pixel(i % 3, i / 3)) {
                    letter = QChar(u'A' + i);
                }
            }
            row.append(letter);
        }
        rows.append(row);
    }
    return rows.join(u'/');
}

// Only names the crop folder and does not create it, so a successful confirm also proves that the
// model makes it. build() has to succeed before picture can be loaded.
struct CropEnvironment {
    QTemporaryDir root;
    QString picture;
    QString folder;

    bool build()
    {
        picture = root.filePath(u"pic.jpg.png"_s);
        folder = root.filePath(u"cache/vote-crop"_s);
        // PNG is lossless, which keeps the colours exact for lettersOf().
        return letterPicture().save(picture, "PNG");
    }
    QStringList crops() const { return QDir(folder).entryList(QDir::Files); }
};

} // namespace

class TestVoteSquareCropViewModel final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void renderSquare_data()
    {
        QTest::addColumn<int>("turns");
        // Given in the turned picture. One clockwise turn makes ABC/DEF into DA/EB/FC, two wide
        // and three high, so cell (1, 1) is B.
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<QString>("letters");
        QTest::newRow("upright, right square") << 0 << QRect(1, 0, 2, 2) << u"BC/EF"_s;
        QTest::newRow("clockwise") << 1 << QRect(0, 0, 2, 3) << u"DA/EB/FC"_s;
        QTest::newRow("clockwise, lower square") << 1 << QRect(0, 1, 2, 2) << u"EB/FC"_s;
        QTest::newRow("anticlockwise") << -1 << QRect(0, 0, 2, 3) << u"CF/BE/AD"_s;
        QTest::newRow("three clockwise") << 3 << QRect(0, 0, 2, 3) << u"CF/BE/AD"_s;
        QTest::newRow("half turn") << 2 << QRect(0, 0, 3, 2) << u"FED/CBA"_s;
        QTest::newRow("clockwise, one cell") << 1 << QRect(1, 1, 1, 1) << u"B"_s;
        QTest::newRow("half turn, one cell") << 2 << QRect(0, 1, 1, 1) << u"C"_s;
        QTest::newRow("three clockwise, one cell") << 3 << QRect(1, 2, 1, 1) << u"D"_s;
        // Reaches past the 2 × 3 turned picture and is cut down to its last cell, C.
        QTest::newRow("clockwise, kept inside") << 1 << QRect(1, 2, 4, 4) << u"C"_s;
        QTest::newRow("kept inside") << 0 << QRect(2, 1, 5, 5) << u"F"_s;
        // Nothing of the picture is left, so the result is a null image, written here as an empty
        // string.
        QTest::newRow("outside") << 0 << QRect(5, 5, 2, 2) << QString();
    }
    void renderSquare()
    {
        QFETCH(int, turns);
        QFETCH(QRect, selection);
        QFETCH(QString, letters);
        const QImage square =
            VoteSquareCropViewModel::renderSquare(letterPicture(), turns, selection);
        QCOMPARE(square.isNull() ? QString() : lettersOf(square), letters);
    }

    void selectionRules()
    {
        // The initial square: 90 % of the shorter side, centred.
        QCOMPARE(sel::initial(QSizeF(200, 100)), QRectF(55, 5, 90, 90));
        // A quarter turn each way carries the selection with the picture; four bring it back.
        const QSizeF size(200, 100);
        const QRectF start(10, 20, 30, 30);
        // Takes the size before the turn. The new left edge is the old distance from the bottom,
        // 100 - 20 - 30 = 50, and the new top is the old left, 10.
        const QRectF right = sel::turnedClockwise(start, size);
        QCOMPARE(right, QRectF(50, 10, 30, 30));
        QCOMPARE(sel::turnedAnticlockwise(right, size.transposed()), start);
        QRectF round = start;
        QSizeF turned = size;
        for (int i = 0; i < 4; ++i) {
            round = sel::turnedClockwise(round, turned);
            // The picture's sides swap with each turn, so the next one needs the transposed size.
            // The corner goes (10, 20), (50, 10), (160, 50), (20, 160) and back.
            turned.transpose();
        }
        QCOMPARE(round, start);
        // Moving stops at the edges; resizing keeps the opposite corner, the square and the
        // picture's bounds, and never goes below the smallest side.
        QCOMPARE(sel::moved(start, {500, -500}, size), QRectF(170, 0, 30, 30));
        // The point is the corner's new position, not a distance. It asks for 90 across and 40
        // down; the larger counts, and the 80 left below the top edge caps it.
        QCOMPARE(sel::resized(start, sel::Corner::bottomRight, {100, 60}, size, 10),
                 QRectF(10, 20, 80, 80));
        // The corner at (40, 50) stays fixed, so the side can grow to 40 before it meets the left
        // edge.
        QCOMPARE(sel::resized(start, sel::Corner::topLeft, {-50, -50}, size, 10),
                 QRectF(0, 10, 40, 40));
        // The point would leave a side of 1, so the smallest side of 10 applies.
        QCOMPARE(sel::resized(start, sel::Corner::bottomRight, {11, 21}, size, 10),
                 QRectF(10, 20, 10, 10));
        // The side comes down to 2, which is the picture's full height, so the top has to move up
        // to 0.
        QCOMPARE(sel::toPixels(QRectF(1.4, 1.6, 2.4, 2.4), QSize(3, 2)), QRect(1, 0, 2, 2));
    }

    void confirmWritesTheTurnedSquareAsANewCrop()
    {
        CropEnvironment env;
        QVERIFY(env.build());
        // The blanks around the name and the size 99 must not reach the result: the name comes out
        // trimmed and the size is that of the written file.
        VoteSquareCropViewModel model({env.picture, u" pic.jpg.png "_s, 99}, env.folder);
        model.load();
        QTRY_COMPARE_WITH_TIMEOUT(model.loadState(), VoteSquareCropViewModel::LoadState::ready,
                                  kTryHangGuardMs);
        QCOMPARE(model.imageSize(), QSize(3, 2));

        const auto cropped = runTask(model.confirm(QRect(0, 1, 2, 2), 1));
        QVERIFY(cropped);
        // Only the last suffix is replaced, so ".jpg" stays.
        QCOMPARE(cropped->name, u"pic.jpg-square.png"_s);
        QCOMPARE(QFileInfo(cropped->path).absolutePath(), QFileInfo(env.folder).absoluteFilePath());
        QVERIFY(VoteCropTempFileService::isManagedCropPath(cropped->path));
        QCOMPARE(cropped->sizeBytes, QFileInfo(cropped->path).size());
        QImage written(cropped->path);
        // The reader may choose another pixel format, so the image is converted to the one
        // letterPicture() uses.
        QCOMPARE(lettersOf(written.convertToFormat(QImage::Format_RGB32)), u"EB/FC"_s);
        QVERIFY(!model.isBusy());
        QVERIFY(!model.errorText());
        // The picked file itself is left as it was.
        QVERIFY(QFileInfo::exists(env.picture));
    }

    void aSecondConfirmWhileBusyWritesNothing()
    {
        CropEnvironment env;
        QVERIFY(env.build());
        VoteSquareCropViewModel model({env.picture, u"pic.png"_s, {}}, env.folder);
        model.load();
        QTRY_COMPARE_WITH_TIMEOUT(model.loadState(), VoteSquareCropViewModel::LoadState::ready,
                                  kTryHangGuardMs);
        // A QCoro task starts running when it is called, so the first confirm has already made the
        // model busy when the second begins.
        auto first = model.confirm(QRect(0, 0, 2, 2), 0);
        auto second = model.confirm(QRect(0, 0, 2, 2), 0);
        QVERIFY(model.isBusy());
        QVERIFY(!runTask(std::move(second)));
        QVERIFY(runTask(std::move(first)));
        QCOMPARE(env.crops().size(), 1);
    }

    void aFolderThatCannotBeMadeGivesTheErrorText()
    {
        CropEnvironment env;
        QVERIFY(env.build());
        // The crop folder would have to go under a file.
        VoteSquareCropViewModel model({env.picture, u"pic.png"_s, {}},
                                      env.picture + u"/vote-crop"_s);
        model.load();
        QTRY_COMPARE_WITH_TIMEOUT(model.loadState(), VoteSquareCropViewModel::LoadState::ready,
                                  kTryHangGuardMs);
        // The picture itself loads, since the folder matters only at confirm. After the failure
        // the model is no longer busy.
        QVERIFY(!runTask(model.confirm(QRect(0, 0, 2, 2), 0)));
        QCOMPARE(model.errorText(), std::optional(u"裁剪失败，请重试。"_s));
        QVERIFY(!model.isBusy());
    }

    // A large picture is shown from a copy at most previewSide on its longer side.
    void thePreviewIsBounded()
    {
        QTemporaryDir root;
        // Long but only 40 high, which exceeds the preview bound on one side at little cost in
        // memory.
        QImage picture(3000, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QString path = root.filePath(u"long.png"_s);
        QVERIFY(picture.save(path, "PNG"));
        const ComposerLocalFiles files;
        VoteSquareCropViewModel model({path, u"long.png"_s, {}}, root.filePath(u"vote-crop"_s),
                                      files);
        model.load();
        QTRY_COMPARE_WITH_TIMEOUT(model.loadState(), VoteSquareCropViewModel::LoadState::ready,
                                  kTryHangGuardMs);
        QCOMPARE(model.previewImage().width(), VoteSquareCropViewModel::previewSide);
    }

    void loadStates_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("state");
        using State = VoteSquareCropViewModel::LoadState;
        // Text that names no local file is unsupported, while a path that cannot be loaded as a
        // picture is failed.
        QTest::newRow("blank") << u"  "_s << int(State::unsupported);
        QTest::newRow("address") << u"https://img.vizu.test/a.png"_s << int(State::unsupported);
        QTest::newRow("missing file") << u"{root}/missing.png"_s << int(State::failed);
        QTest::newRow("not a picture") << u"{root}/text.png"_s << int(State::failed);
        // The ComposerLocalFiles in loadStates() is never told of a picked file, so this network
        // path counts as not picked.
        QTest::newRow("share not picked") << u"\\\\host\\share\\a.png"_s << int(State::failed);
        QTest::newRow("file over the cap") << u"{root}/huge.png"_s << int(State::failed);
        // 60,000 × 60,000 is 3.6 billion pixels, declared by a file of 33 bytes, so the refusal
        // has to come from the header.
        QTest::newRow("declares too many pixels") << u"{root}/wide.png"_s << int(State::failed);
    }
    void loadStates()
    {
        QFETCH(QString, path);
        QFETCH(int, state);
        QTemporaryDir root;
        QFile text(root.filePath(u"text.png"_s));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        // A sparse file one byte over the cap: never read.
        QFile huge(root.filePath(u"huge.png"_s));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(VoteSquareCropViewModel::maxFileBytes + 1));
        huge.close();
        QFile wide(root.filePath(u"wide.png"_s));
        QVERIFY(wide.open(QIODevice::WriteOnly));
        wide.write(pngHeaderDeclaring(60'000, 60'000));
        wide.close();
        const ComposerLocalFiles files;
        // The rows are built before the temporary folder exists, so its path is filled in here.
        VoteSquareCropViewModel model({path.replace(u"{root}"_s, root.path()), u"a.png"_s, {}},
                                      root.filePath(u"vote-crop"_s), files);
        model.load();
        QTRY_COMPARE_WITH_TIMEOUT(int(model.loadState()), state, kTryHangGuardMs);
        // Without a loaded picture confirm yields nothing, and it must not even create the crop
        // folder.
        QVERIFY(!runTask(model.confirm(QRect(0, 0, 1, 1), 0)));
        QVERIFY(!QFileInfo::exists(root.filePath(u"vote-crop"_s)));
    }
};

QTEST_GUILESS_MAIN(TestVoteSquareCropViewModel)
#include "test_vote_square_crop_view_model.moc"
