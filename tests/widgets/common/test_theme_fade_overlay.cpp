#include "widgets/common/theme_fade_overlay.h"

#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Fills itself with a colour that changes only on the next paint, counting its paints.
class Swatch final : public QWidget {
public:
    QColor colour = Qt::red;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), colour);
    }
};

// Lays a swatch into the window within the margins and shows the window at 300 by 200.
Swatch* showSwatch(QWidget& window, const QMargins& margins)
{
    window.resize(300, 200);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(margins);
    auto* swatch = new Swatch;
    layout->addWidget(swatch);
    window.show();
    return swatch;
}

} // namespace

class TestThemeFadeOverlay final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The picture faded out is what the window showed, taken without painting it again.
    void showsTheLastPaintedFrameWithoutPaintingAgain_data()
    {
        QTest::addColumn<bool>("overPart");
        QTest::newRow("whole window") << false;
        QTest::newRow("part of the window") << true;
    }

    void showsTheLastPaintedFrameWithoutPaintingAgain()
    {
        QFETCH(bool, overPart);
        QWidget window;
        Swatch* swatch = showSwatch(window, QMargins(40, 30, 0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(swatch->paints > 0);
        QCoreApplication::processEvents();
        const int paints = swatch->paints;

        swatch->colour = Qt::blue;
        QWidget* covered = overPart ? static_cast<QWidget*>(swatch) : &window;
        QPointer<ThemeFadeOverlay> fade = new ThemeFadeOverlay(covered);
        QCOMPARE(swatch->paints, paints);
        QCOMPARE(fade->geometry(), covered->rect());

        const QImage picture = fade->grab().toImage();
        const QPoint inSwatch = swatch->rect().center() + (overPart ? QPoint() : swatch->pos());
        QCOMPARE(picture.pixelColor(inSwatch * picture.devicePixelRatio()), QColor(Qt::red));
        if (!overPart) {
            // The window's own margin is in the picture too, not the swatch.
            QVERIFY(picture.pixelColor(QPoint(5, 5) * picture.devicePixelRatio()) !=
                    QColor(Qt::red));
        }
        delete fade.data();
    }

    // A fade soon after another copies the window into the memory of the last one's picture
    // rather than into new memory, and shows what the window shows now.
    void aFadeSoonAfterAnotherCopiesIntoTheLastPicture()
    {
        QWidget window;
        Swatch* swatch = showSwatch(window, QMargins());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(swatch->paints > 0);
        QCoreApplication::processEvents();
        const QPoint middle = window.rect().center();

        auto* first = new ThemeFadeOverlay(&window);
        const QImage::Format format = first->picture().format();
        const QSize size = first->picture().size();
        const uchar* const memory = first->picture().constBits();
        QCOMPARE(first->picture().pixelColor(middle * first->picture().devicePixelRatio()),
                 QColor(Qt::red));
        delete first;
        // Memory of that size taken meanwhile is not the picture's.
        const QImage other(size, format);

        const int paints = swatch->paints;
        swatch->colour = Qt::blue;
        swatch->update();
        QTRY_VERIFY(swatch->paints > paints);
        QCoreApplication::processEvents();
        auto* second = new ThemeFadeOverlay(&window);
        QCOMPARE(second->picture().constBits(), memory);
        QVERIFY(other.constBits() != memory);
        QCOMPARE(second->picture().pixelColor(middle * second->picture().devicePixelRatio()),
                 QColor(Qt::blue));
        delete second;
    }
};

QTEST_MAIN(TestThemeFadeOverlay)
#include "test_theme_fade_overlay.moc"
