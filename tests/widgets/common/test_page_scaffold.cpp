/*
 * Checks the two frames of PageScaffold: the app bar page, with a title, an optional back button
 * and the body below, and the feedback page, with a floating back button and a centred body. Each
 * test shows or fills a page of known size and compares child geometry, found by object name, with
 * fixed pixel values. A page takes its body through setBody(), becomes its parent and deletes the
 * one it held before.
 */
#include "widgets/common/page_scaffold.h"
#include "widgets/common/tonal_icon_button.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestPageScaffold final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void appBarPageHasTitleBackAndBodyBelow()
    {
        PageScaffold page(PageScaffold::Frame::appBar, u"设置"_s);
        auto* body = new QLabel(u"正文"_s);
        page.setBody(body);
        page.resize(640, 480);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        QCOMPARE(page.findChild<QLabel*>(u"page-app-bar-title"_s)->text(), u"设置"_s);
        auto* back = page.findChild<TonalIconButton*>(u"page-app-bar-back-button"_s);
        QVERIFY(back);
        // On this frame the back button exists from the start but stays hidden until
        // setBackVisible(true); the feedback frame shows its own without being asked.
        QVERIFY(!back->isVisible());
        // The body takes the whole page under the bar.
        QCOMPARE(body->geometry(), QRect(0, 64, 640, 480 - 64));

        page.setBackVisible(true);
        QVERIFY(back->isVisible());
        QCOMPARE(back->toolTip(), u"返回"_s);
        QSignalSpy backSpy(&page, &PageScaffold::backRequested);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(backSpy.count(), 1);

        page.setTitle(u"高级设置"_s);
        QCOMPARE(page.title(), u"高级设置"_s);
    }

    void replacingTheBodyDeletesTheOldOne()
    {
        PageScaffold page(PageScaffold::Frame::appBar, u"设置"_s);
        // A QPointer turns null when its object is destroyed. No events run before the check, so
        // setBody() has to delete the old body at once and not through deleteLater().
        QPointer<QLabel> first = new QLabel(u"一"_s);
        page.setBody(first);
        auto* second = new QLabel(u"二"_s);
        page.setBody(second);
        QVERIFY(first.isNull());
        QCOMPARE(page.body(), second);
        QCOMPARE(second->parentWidget(), &page);
    }

    void feedbackPageFloatsTheBackButtonAndCentresTheBody()
    {
        auto* content = new QLabel(u"加载失败，请稍后重试。"_s);
        PageScaffold page(PageScaffold::Frame::feedback);
        page.setBody(content);
        page.resize(640, 480);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        QVERIFY(!page.findChild<QWidget*>(u"page-app-bar"_s));
        auto* back = page.findChild<TonalIconButton*>(u"feedback-back-button"_s);
        QVERIFY(back);
        QCOMPARE(back->toolTip(), u"返回"_s);
        QCOMPARE(back->geometry(), QRect(12, 8, 40, 40));
        QVERIFY(back->isVisible());

        // Half of 640 across and half of 480 down. QRect::center() rounds to whole pixels, so one
        // pixel of difference is allowed.
        QVERIFY(qAbs(content->geometry().center().x() - 320) <= 1);
        QVERIFY(qAbs(content->geometry().center().y() - 240) <= 1);

        QSignalSpy backSpy(&page, &PageScaffold::backRequested);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(backSpy.count(), 1);
    }

    void feedbackBodyKeepsThePadding()
    {
        // 200 wide characters with word wrap need more than one line at this width, so the label
        // would use the full 400 if the page didn't hold it back.
        auto* content = new QLabel(QString(200, QChar(0x5BBD)));
        content->setWordWrap(true);
        PageScaffold page(PageScaffold::Frame::feedback);
        page.setBody(content);
        page.resize(400, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(content->geometry().left() >= 24);
        QVERIFY(content->geometry().right() <= 400 - 24);
    }
};

QTEST_MAIN(TestPageScaffold)
#include "test_page_scaffold.moc"
