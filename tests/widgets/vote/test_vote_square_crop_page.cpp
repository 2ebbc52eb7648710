/*
 * Drives the square crop page from opening to its answer, using a real picture file in a temporary
 * folder. The page loads the picture, the cropper holds the turns and the selection, and
 * confirming writes the square in the background before the dialog finishes with an answer.
 * Loading and writing both end through the event loop, so the tests wait for the cropper or the
 * message to show before clicking, and for the finished signal or the folder's contents
 * afterwards.
 */
#include "support/try_hang_guard.h"
#include "viewModels/vote/vote_square_crop_view_model.h"
#include "widgets/common/sheet_host.h"
#include "widgets/vote/square_crop_view.h"
#include "widgets/vote/vote_square_crop_page.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

// A wide picture: red on the left half, blue on the right.
QString writeWidePicture(const QTemporaryDir& root)
{
    // Two halves of plain colour tell from a single pixel which part was cropped. PNG loses
    // nothing, so the colours can be compared exactly.
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 200; ++y) {
        for (int x = 200; x < 400; ++x) {
            image.setPixel(x, y, qRgb(0, 0, 255));
        }
    }
    const QString path = root.filePath(u"wide.png"_s);
    // A failed save gives an empty path, which the callers check before they open the page.
    return image.save(path, "PNG") ? path : QString();
}

} // namespace

class TestVoteSquareCropPage final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void turnedAndConfirmedAnswersTheCrop()
    {
        // Declared before the window, so it is destroyed after it: the folder outlives the widgets
        // that use its files.
        QTemporaryDir root;
        const QString picture = writeWidePicture(root);
        QVERIFY(!picture.isEmpty());
        const QString folder = root.filePath(u"vote-crop"_s);
        QWidget window;
        window.resize(1280, 800);
        window.show();
        auto* page = new VoteSquareCropPage({picture, u"wide.png"_s, {}}, folder, &window);
        page->open();
        auto* cropper = page->findChild<SquareCropView*>(u"vote_square_cropper"_s);
        QVERIFY(cropper);
        QTRY_VERIFY_WITH_TIMEOUT(cropper->isVisible(), kTryHangGuardMs);
        // The initial square: 90 % of the height, centred.
        QCOMPARE(cropper->selectionPixels(), QRect(110, 10, 180, 180));

        // Two right turns make half a turn. The picture stays 400 by 200, but what was at x 200 to
        // 399 now lies at x 0 to 199, so blue is on the left.
        QTest::mouseClick(page->findChild<QPushButton*>(u"vote_square_crop_rotate_right"_s),
                          Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton*>(u"vote_square_crop_rotate_right"_s),
                          Qt::LeftButton);
        QCOMPARE(cropper->quarterTurns(), 2);
        // Move the frame to the left edge of the turned picture, where the red half now is
        // on the right: the frame ends up over the blue half.
        cropper->setSelection(QRectF(0, 0, 180, 180));

        QSignalSpy finished(page, &QDialog::finished);
        auto* confirm = page->findChild<QPushButton*>(u"vote_square_crop_confirm_button"_s);
        QTest::mouseClick(confirm, Qt::LeftButton);
        // A second click while the first is being handled must not start another crop; the single
        // finished signal and the single file in the folder below show that it did not.
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kTryHangGuardMs);
        QVERIFY(page->answer());
        // The answer's name is built from the picture's name: wide.png gives wide-square.png.
        QCOMPARE(page->answer()->name, u"wide-square.png"_s);
        const QImage written(page->answer()->path);
        // The crop keeps the selection's size in picture pixels, 180 by 180, and the pixel at 90,
        // 90 is its middle.
        QCOMPARE(written.size(), QSize(180, 180));
        QCOMPARE(QColor(written.pixel(90, 90)), QColor(Qt::blue));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        delete page;
    }

    // While "确认" writes, the page cannot be left: the back arrow is disabled and Esc does
    // nothing; the write ends with the crop answered.
    void cannotBeLeftWhileWriting()
    {
        QTemporaryDir root;
        const QString picture = writeWidePicture(root);
        QVERIFY(!picture.isEmpty());
        const QString folder = root.filePath(u"vote-crop"_s);
        QWidget window;
        window.resize(1280, 800);
        window.show();
        auto* page = new VoteSquareCropPage({picture, u"wide.png"_s, {}}, folder, &window);
        page->open();
        auto* cropper = page->findChild<SquareCropView*>(u"vote_square_cropper"_s);
        QTRY_VERIFY_WITH_TIMEOUT(cropper->isVisible(), kTryHangGuardMs);
        QSignalSpy finished(page, &QDialog::finished);
        QTest::mouseClick(page->findChild<QPushButton*>(u"vote_square_crop_confirm_button"_s),
                          Qt::LeftButton);
        // Checked straight after the click, before the event loop has had a turn to deliver the
        // end of the write.
        QVERIFY(page->viewModel().isBusy());
        auto* back = page->findChild<QAbstractButton*>(u"vote_square_crop_back_button"_s);
        QVERIFY(!back->isEnabled());
        QTest::keyClick(page, Qt::Key_Escape);
        // Calling reject directly covers the ways of closing that do not come through the Esc key;
        // it too must be ignored while the page is busy.
        page->reject();
        QCOMPARE(finished.size(), 0);
        // The same spy counted 0 just before, so the one signal that arrives now comes from the
        // finished write and not from the attempts to leave.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        QVERIFY(page->answer());
        QVERIFY(QFileInfo::exists(page->answer()->path));
        delete page;
    }

    // A page that goes while its crop is written (its window closed) leaves no crop behind.
    void aWriteEndingAfterThePageWentDeletesTheCrop()
    {
        QTemporaryDir root;
        const QString picture = writeWidePicture(root);
        QVERIFY(!picture.isEmpty());
        const QString folder = root.filePath(u"vote-crop"_s);
        QWidget window;
        window.resize(1280, 800);
        window.show();
        auto* page = new VoteSquareCropPage({picture, u"wide.png"_s, {}}, folder, &window);
        page->open();
        auto* cropper = page->findChild<SquareCropView*>(u"vote_square_cropper"_s);
        QTRY_VERIFY_WITH_TIMEOUT(cropper->isVisible(), kTryHangGuardMs);
        QTest::mouseClick(page->findChild<QPushButton*>(u"vote_square_crop_confirm_button"_s),
                          Qt::LeftButton);
        QVERIFY(page->viewModel().isBusy());
        // The page goes while it is still busy, so nobody is left to take the answer and the
        // written file would otherwise stay in the folder.
        delete page;
        // The write ends with its file on disk; the deletion follows once its end is seen.
        QThreadPool::globalInstance()->waitForDone();
        QTRY_VERIFY_WITH_TIMEOUT(QDir(folder).entryList(QDir::Files).isEmpty(), kTryHangGuardMs);
    }

    void cancelAndBrokenPictureWriteNothing()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(u"vote-crop"_s);
        QWidget window;
        window.resize(480, 800);
        window.show();
        // The path names a file that was never written, so loading fails and the page shows its
        // message.
        auto* page = new VoteSquareCropPage({root.filePath(u"gone.png"_s), u"gone.png"_s, {}},
                                            folder, &window);
        page->open();
        auto* message = page->findChild<QLabel*>(u"vote_square_crop_message"_s);
        QTRY_VERIFY_WITH_TIMEOUT(message->isVisible(), kTryHangGuardMs);
        QCOMPARE(message->text(), u"图片加载失败，请重新选择。"_s);
        QSignalSpy finished(page, &QDialog::finished);
        QTest::mouseClick(page->findChild<QPushButton*>(u"vote_square_crop_cancel_button"_s),
                          Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!page->answer());
        // Not even the folder exists: opening the page and cancelling it does not create it.
        QVERIFY(!QFileInfo::exists(folder));
        delete page;
    }
};

QTEST_MAIN(TestVoteSquareCropPage)
#include "test_vote_square_crop_page.moc"
