#include "widgets/thread/thread_pagination_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class TestThreadPaginationBar final : public QObject {
    Q_OBJECT

    static QPushButton* button(QWidget& bar, const QString& name)
    {
        return bar.findChild<QPushButton*>(name);
    }

private Q_SLOTS:
    void absentCallbacksDisableTheirButtons()
    {
        int next = 0;
        ThreadPaginationBar bar(
            {.page = 3, .firstLabel = u"回到首页"_s, .lastLabel = std::nullopt, .onNext = [&next] {
                 ++next;
             }});
        bar.resize(800, bar.heightForWidth(800));
        bar.show();
        QCOMPARE(bar.findChild<QLabel*>(u"thread-pagination-page"_s)->text(), u"第3页"_s);
        QCOMPARE(button(bar, u"thread-pagination-first"_s)->text(), u"回到首页"_s);
        QVERIFY(!button(bar, u"thread-pagination-first"_s)->isEnabled());
        QVERIFY(!button(bar, u"thread-pagination-previous"_s)->isEnabled());
        QVERIFY(button(bar, u"thread-pagination-last"_s)->isHidden());
        QTest::mouseClick(button(bar, u"thread-pagination-next"_s), Qt::LeftButton);
        QCOMPARE(next, 1);
    }

    void layoutByWidth_data()
    {
        QTest::addColumn<bool>("withLast");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("previousBesideNext");
        QTest::addColumn<bool>("firstBesideLast");
        QTest::newRow("wide, one row") << true << 900 << true << false;
        QTest::newRow("narrow with last: two button rows") << true << 420 << true << true;
        QTest::newRow("narrow without last keeps one row") << false << 440 << true << false;
    }

    void layoutByWidth()
    {
        QFETCH(bool, withLast);
        QFETCH(int, width);
        QFETCH(bool, previousBesideNext);
        QFETCH(bool, firstBesideLast);
        ThreadPaginationBar bar(
            {.page = 2,
             .firstLabel = u"跳至首页"_s,
             .lastLabel = withLast ? std::optional(u"跳至末页"_s) : std::nullopt,
             .onFirst = [] {},
             .onPrevious = [] {},
             .onNext = [] {},
             .onLast = [] {}});
        bar.resize(width, bar.heightForWidth(width));
        bar.show();
        const auto y = [&bar](const char* name) {
            return button(bar, QString::fromLatin1(name))->geometry().center().y();
        };
        QCOMPARE(y("thread-pagination-previous") == y("thread-pagination-next"),
                 previousBesideNext);
        if (withLast) {
            QCOMPARE(y("thread-pagination-first") == y("thread-pagination-last"), true);
            QCOMPARE(y("thread-pagination-first") != y("thread-pagination-previous"),
                     firstBesideLast);
        }
        // Every button lies inside the bar.
        for (QPushButton* child : bar.findChildren<QPushButton*>()) {
            if (!child->isHidden()) {
                QVERIFY(bar.rect().contains(child->geometry()));
            }
        }
    }
};

QTEST_MAIN(TestThreadPaginationBar)
#include "test_thread_pagination_bar.moc"
