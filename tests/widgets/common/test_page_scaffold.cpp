#include "widgets/common/fullscreen_feedback_scaffold.h"
#include "widgets/common/tonal_icon_button.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

class TestFullscreenFeedbackScaffold final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void backButtonAndCentredContent()
    {
        auto* content = new QLabel(QStringLiteral("加载失败，请稍后重试。"));
        FullscreenFeedbackScaffold page(content);
        page.resize(640, 480);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        auto* back = page.findChild<TonalIconButton*>(QStringLiteral("feedback-back-button"));
        QVERIFY(back);
        QCOMPARE(back->toolTip(), QStringLiteral("返回"));
        QCOMPARE(back->geometry(), QRect(12, 8, 40, 40));
        QVERIFY(back->isVisible());

        QVERIFY(qAbs(content->geometry().center().x() - 320) <= 1);
        QVERIFY(qAbs(content->geometry().center().y() - 240) <= 1);

        QSignalSpy backSpy(&page, &FullscreenFeedbackScaffold::backRequested);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(backSpy.count(), 1);
    }

    void wideContentKeepsThePadding()
    {
        auto* content = new QLabel(QString(200, QChar(0x5BBD)));
        content->setWordWrap(true);
        FullscreenFeedbackScaffold page(content);
        page.resize(400, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(content->geometry().left() >= 24);
        QVERIFY(content->geometry().right() <= 400 - 24);
    }
};

QTEST_MAIN(TestFullscreenFeedbackScaffold)
#include "test_fullscreen_feedback_scaffold.moc"
