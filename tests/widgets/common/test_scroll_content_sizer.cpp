/*
 * Checks how ScrollContentSizer sets up a scroll area and keeps its content at the right size. The
 * owner's callback sets the margins of the column and then calls fit(), and the test compares the
 * result with a size worked out from the number of blocks. Blocks are added and the window widened
 * afterwards to see that the callback runs again.
 */
#include "widgets/common/scroll_content_sizer.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kBlockHeight = 50;

void addBlocks(QVBoxLayout* column, int count)
{
    for (int i = 0; i < count; ++i) {
        auto* block = new QWidget;
        // A fixed height makes the height of the column a plain multiple of the count, whatever
        // the font or style.
        block->setFixedHeight(kBlockHeight);
        column->addWidget(block);
    }
}

} // namespace

class TestScrollContentSizer final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The content is as wide as the viewport and as tall as its column, at least the viewport;
    // the owner relays it out on every resize of the viewport and every change of the column.
    void fitsTheContentToTheViewport_data()
    {
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("margin");
        QTest::newRow("shorter than the viewport") << 2 << 0;
        QTest::newRow("taller than the viewport") << 20 << 0;
        QTest::newRow("with the owner's margins") << 20 << 30;
    }
    void fitsTheContentToTheViewport()
    {
        QFETCH(int, blocks);
        QFETCH(int, margin);
        QScrollArea area;
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        // The style's default spacing would add to the height and break the sum in expected().
        column->setSpacing(0);
        addBlocks(column, blocks);
        int relayouts = 0;
        // Declared before it is created because the callback captures it by reference. The
        // callback uses the pointer when it runs, so its first run must come after the assignment.
        ScrollContentSizer* sizer = nullptr;
        sizer = new ScrollContentSizer(&area, content, [&] {
            ++relayouts;
            // The margins are part of the column's height, so they are set before fit() measures
            // it.
            column->setContentsMargins(margin, margin, margin, margin);
            sizer->fit();
        });
        QCOMPARE(area.widget(), content);
        QCOMPARE(area.frameShape(), QFrame::NoFrame);
        QCOMPARE(area.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(!area.widgetResizable());

        area.resize(300, 400);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        const auto expected = [&](int count) {
            const QWidget* viewport = area.viewport();
            // With a viewport 400 high, 2 blocks need 100 and the content gets 400; 20 blocks with
            // margins of 30 need 1000 + 60 = 1060.
            return QSize(viewport->width(),
                         std::max(count * kBlockHeight + 2 * margin, viewport->height()));
        };
        QTRY_COMPARE(content->size(), expected(blocks));
        QVERIFY(relayouts > 0);

        // A taller column.
        addBlocks(column, 10);
        // The short case now has 12 blocks, 600 high, so it passes from filling the viewport to
        // being taller than it.
        QTRY_COMPARE(content->size(), expected(blocks + 10));
        // A wider viewport.
        area.resize(500, 400);
        QTRY_COMPARE(content->size(), expected(blocks + 10));
        QCOMPARE(content->width(), area.viewport()->width());
    }
};

QTEST_MAIN(TestScrollContentSizer)
#include "test_scroll_content_sizer.moc"
