// The square crop of a poll picture: a 6000 x 4000 JPEG read and decoded for the crop page, then
// a square of its full height cut from it after a quarter turn, encoded as PNG and written to a
// new crop file; and the longest time the UI thread was busy at once during the whole confirm.
// Then the crop page itself opened on that picture in a 1280 x 860 window: from the open to the
// frame that shows the picture under its frame, with the UI thread's longest stall meanwhile.
// Run a Release build: pelorand_vote_crop_bench (offscreen unless QT_QPA_PLATFORM says
// otherwise).
#include "bench_application.h"
#include "ui_stall_watch.h"
#include "viewModels/vote/vote_square_crop_view_model.h"
#include "widgets/vote/square_crop_view.h"
#include "widgets/vote/vote_square_crop_page.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int kCropRuns = 5;
const QSize kCropPictureSize(6000, 4000);

// A photo-like picture: gradients and shapes, so the JPEG and the PNG are of a real size.
QImage cropBenchPicture()
{
    QImage image(kCropPictureSize, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, kCropPictureSize.width(), kCropPictureSize.height());
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(230, 180, 90));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromHsv((i * 37) % 360, 160, 220, 160));
        painter.drawEllipse(QPoint((i * 7919) % 6000, (i * 104729) % 4000), 40 + i % 200,
                            30 + i % 150);
    }
    return image;
}

void reportCrop(const char* name, std::vector<double> values, double target = 0)
{
    std::sort(values.begin(), values.end());
    std::printf("%-34s median %7.1f ms  max %7.1f ms", name, values[values.size() / 2],
                values.back());
    if (target > 0) {
        std::printf("  (target < %.0f ms)", target);
    }
    std::printf("\n");
}

} // namespace

int main()
{
    ensureBenchApplication();
    QTemporaryDir root;
    const QString picture = root.filePath(QStringLiteral("photo.jpg"));
    if (!cropBenchPicture().save(picture, "JPEG", 90)) {
        std::fprintf(stderr, "the picture could not be written\n");
        return 1;
    }
    std::vector<double> loads;
    std::vector<double> writes;
    std::vector<double> stalls;
    qint64 pngBytes = 0;
    for (int i = 0; i < kCropRuns; ++i) {
        VoteSquareCropViewModel model({picture, QStringLiteral("photo.jpg"), {}},
                                      root.filePath(QStringLiteral("vote-crop")));
        QElapsedTimer clock;
        clock.start();
        model.load();
        while (model.loadState() == VoteSquareCropViewModel::LoadState::loading) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        loads.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (model.loadState() != VoteSquareCropViewModel::LoadState::ready) {
            std::fprintf(stderr, "the picture did not load\n");
            return 1;
        }
        UiStallWatch watch;
        watch.start();
        clock.restart();
        bool done = false;
        std::optional<PickedComposerImage> cropped;
        auto confirming = [](VoteSquareCropViewModel& crop, bool& finished,
                             std::optional<PickedComposerImage>& out) -> QCoro::Task<> {
            auto task = crop.confirm(QRect(1000, 0, 4000, 4000), 1);
            out = co_await std::move(task);
            finished = true;
        }(model, done, cropped);
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        writes.push_back(double(clock.nsecsElapsed()) / 1e6);
        stalls.push_back(watch.stop());
        if (!cropped) {
            std::fprintf(stderr, "the crop failed\n");
            return 1;
        }
        pngBytes = cropped->sizeBytes.value_or(0);
    }
    // The page opened over a window, until the picture shows in the crop view.
    std::vector<double> pageOpens;
    std::vector<double> pageStalls;
    QWidget window;
    window.resize(1280, 860);
    window.show();
    for (int i = 0; i <= kCropRuns; ++i) {
        window.repaint();
        UiStallWatch watch;
        watch.start();
        QElapsedTimer clock;
        clock.start();
        auto* page = new VoteSquareCropPage({picture, QStringLiteral("photo.jpg"), {}},
                                            root.filePath(QStringLiteral("vote-crop")), &window);
        page->open();
        while (page->viewModel().loadState() == VoteSquareCropViewModel::LoadState::loading ||
               (page->viewModel().loadState() == VoteSquareCropViewModel::LoadState::ready &&
                !page->cropView()->isVisible())) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        page->repaint();
        const double opened = double(clock.nsecsElapsed()) / 1e6;
        const double stall = watch.stop();
        if (page->viewModel().loadState() != VoteSquareCropViewModel::LoadState::ready) {
            std::fprintf(stderr, "the crop page did not show the picture\n");
            return 1;
        }
        if (i > 0) {
            pageOpens.push_back(opened);
            pageStalls.push_back(stall);
        }
        page->reject();
        delete page;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::printf("Square crop of a %dx%d JPEG (4000 px square, a quarter turn), %d runs\n",
                kCropPictureSize.width(), kCropPictureSize.height(), kCropRuns);
    reportCrop("read and decode for the page", loads);
    reportCrop("crop written (render, PNG, file)", writes, 1500);
    reportCrop("longest UI stall during the crop", stalls, 16);
    std::printf("PNG written: %lld bytes\n", static_cast<long long>(pngBytes));
    std::printf("Crop page opened on it at 1280x860, %d runs after a first\n", kCropRuns);
    reportCrop("open to the picture's frame", pageOpens);
    reportCrop("longest UI stall while opening", pageStalls, 16);
    return 0;
}
