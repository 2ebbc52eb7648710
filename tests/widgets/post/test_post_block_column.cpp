#include "support/ui/shown_test_window.h"
#include "widgets/post/post_block_column.h"

#include <QTest>

namespace {

// A view of a fixed height that notes when the column asks for its height.
class ProbeView final : public QWidget {
public:
    explicit ProbeView(int height)
        : m_height(height)
    {}

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override
    {
        asked = true;
        return m_height;
    }
    QSize sizeHint() const override { return {100, m_height}; }

    mutable bool asked = false;

private:
    int m_height;
};

} // namespace

class TestPostBlockColumn final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Views appended to a placed column go below the last one, and the views above are neither
    // asked for their height again nor moved: a part of a long post costs what its own views
    // cost, however many came before. A new width places every view again.
    void appendedViewsArePlacedBelowTheOthers()
    {
        const auto window = showTestWindow(600, 400);
        QVERIFY(window);
        auto* column = new PostBlockColumn(window.get());
        column->setGeometry(0, 0, 600, 400);
        column->show();
        QList<ProbeView*> views;
        const auto append = [&](int height, double gapBefore, double leftIndent) {
            auto* view = new ProbeView(height);
            PostBlockPlacement placement;
            placement.gapBefore = gapBefore;
            placement.leftIndent = leftIndent;
            column->appendBlock({view, placement});
            views.append(view);
        };
        append(100, 5, 0); // no gap above the first view
        append(50, 8, 0);
        append(30, 8, 0);
        column->placeNewBlocks();
        QCoreApplication::processEvents();
        QCOMPARE(views[2]->geometry(), QRect(0, 166, 600, 30));
        QCOMPARE(column->heightForWidth(600), 196);

        for (ProbeView* view : views) {
            view->asked = false;
        }
        append(40, 12, 24);
        append(20, 0, 0);
        column->placeNewBlocks();
        QCOMPARE(views[3]->geometry(), QRect(24, 208, 576, 40));
        QCOMPARE(views[4]->geometry(), QRect(0, 248, 600, 20));
        QCOMPARE(column->heightForWidth(600), 268);
        QCOMPARE(views[0]->geometry(), QRect(0, 0, 600, 100));
        QCOMPARE(views[2]->geometry(), QRect(0, 166, 600, 30));
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(!views[i]->asked, qPrintable(QString::number(i)));
        }

        column->resize(500, 400);
        QCOMPARE(views[2]->geometry(), QRect(0, 166, 500, 30));
        QCOMPARE(views[4]->geometry(), QRect(0, 248, 500, 20));
        QVERIFY(views[0]->asked);
    }
};

QTEST_MAIN(TestPostBlockColumn)
#include "test_post_block_column.moc"
