/*
 * Takes one row widget through its idle, loading, error and end states and checks which parts are
 * visible and what they say, then checks that a click on the retry button is reported as a signal.
 * The states are set on the same row one after another, so a part left over from the state before
 * fails the next check.
 */
#include "widgets/common/circular_spinner.h"
#include "widgets/common/inline_state_row.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestInlineStateRow final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsThePartsOfEachState_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::newRow("centred") << int(InlineStateRow::Alignment::center);
        QTest::newRow("leading") << int(InlineStateRow::Alignment::leading);
    }

    void showsThePartsOfEachState()
    {
        QFETCH(int, alignment);
        InlineStateRow row(static_cast<InlineStateRow::Alignment>(alignment));
        row.resize(360, 200);
        row.show();
        // isVisible() is true only when the parents are shown too, so the checks below need the
        // row on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&row));

        QCOMPARE(row.state(), InlineStateRow::State::idle);
        QVERIFY(!row.spinner()->isVisible());
        QVERIFY(!row.retryButton()->isVisible());

        row.showLoading(u"正在加载更多"_s);
        QVERIFY(row.spinner()->isVisible());
        QVERIFY(row.textLabel()->isVisible());
        QCOMPARE(row.textLabel()->text(), u"正在加载更多"_s);
        QVERIFY(!row.titleLabel()->isVisible());

        // Without a text the label must go, although the call before had filled and shown it.
        row.showLoading();
        QVERIFY(row.spinner()->isVisible());
        QVERIFY(!row.textLabel()->isVisible());

        // The title alone: the message label stays hidden until an error brings a message, as the
        // next call does.
        row.showError(u"继续加载失败"_s);
        QVERIFY(!row.spinner()->isVisible());
        QVERIFY(row.titleLabel()->isVisible());
        QVERIFY(!row.messageLabel()->isVisible());
        QVERIFY(row.retryButton()->isVisible());
        QCOMPARE(row.retryButton()->text(), u"重试"_s);

        row.showError(u"投票加载失败"_s, u"你可以稍后再试一次。"_s);
        QVERIFY(row.messageLabel()->isVisible());
        QCOMPARE(row.messageLabel()->text(), u"你可以稍后再试一次。"_s);

        row.showEnd(u"已显示全部礼物"_s);
        QVERIFY(!row.spinner()->isVisible());
        QVERIFY(!row.retryButton()->isVisible());
        QVERIFY(row.textLabel()->isVisible());
        QCOMPARE(row.textLabel()->text(), u"已显示全部礼物"_s);

        // Follows an end with a text, so it also proves that the old text is taken away.
        row.showEnd();
        QVERIFY(!row.textLabel()->isVisible());
        QVERIFY(!row.titleLabel()->isVisible());
    }

    void retryAsksAgain()
    {
        InlineStateRow row;
        // Set before the error is shown; showError() must keep this text instead of putting the
        // default one back.
        row.setRetryText(u"重试加载更多"_s);
        row.showError(u"加载失败"_s);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QSignalSpy retried(&row, &InlineStateRow::retryRequested);
        QCOMPARE(row.retryButton()->text(), u"重试加载更多"_s);
        QTest::mouseClick(row.retryButton(), Qt::LeftButton);
        QCOMPARE(retried.count(), 1);
    }
};

QTEST_MAIN(TestInlineStateRow)
#include "test_inline_state_row.moc"
