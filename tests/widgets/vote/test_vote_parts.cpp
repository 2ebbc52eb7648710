/*
 * Feeds literal values into single parts of the vote view, with no server and no view model, and
 * reads back the texts, weights or positions that come out. A slot ending in _data fills a table,
 * and the slot of the same name then runs once per row, fetching its inputs with QFETCH and
 * comparing the results with the remaining columns. The action bar's layout test is the one that
 * shows its widget, because it depends on where the children stand.
 */
#include "support/vote_test_data.h"
#include "widgets/common/pill_badge.h"
#include "widgets/vote/vote_action_bar.h"
#include "widgets/vote/vote_button.h"
#include "widgets/vote/vote_comparison_bar.h"
#include "widgets/vote/vote_info_widget.h"
#include "widgets/vote/vote_style.h"

#include <QTest>

using namespace Qt::StringLiterals;
using voteTest::textVote;

namespace {

VoteOption side(qint64 sort, qint64 votes)
{
    // The comparison bar test varies just the sort and the vote count; the other values are fixed
    // and play no part in the weights it expects.
    return VoteOption{sort, u"side"_s, votes, std::nullopt, 0.0};
}

} // namespace

class TestVoteParts final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void percentText_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0.0 << u"0%"_s;
        // An exact half goes up: 0.125 is 12.5 percent and becomes 13%. The next row is 34.49
        // percent and drops to 34%, so cutting off or rounding up throughout would each fail one
        // row.
        QTest::newRow("half up") << 0.125 << u"13%"_s;
        QTest::newRow("below half") << 0.3449 << u"34%"_s;
        QTest::newRow("whole") << 1.0 << u"100%"_s;
        QTest::newRow("above the total, not clamped") << 1.5 << u"150%"_s;
    }

    void percentText()
    {
        QFETCH(double, ratio);
        QFETCH(QString, text);
        QCOMPARE(voteStyle::percentText(ratio), text);
    }

    void actionBarShowsTheModelsWordsAndItsButtonState_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("canSubmit");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing chosen") << false << false << u"确认投票"_s << false;
        QTest::newRow("ready") << false << true << u"确认投票"_s << true;
        // Busy wins over canSubmit: although a choice could be submitted, the button is disabled
        // and its label changes.
        QTest::newRow("busy") << true << true << u"提交中..."_s << false;
    }

    void actionBarShowsTheModelsWordsAndItsButtonState()
    {
        QFETCH(bool, busy);
        QFETCH(bool, canSubmit);
        VoteActionBar bar;
        bar.setState(u"已选择 2 / 3 项"_s, u"确认后将提交当前选择"_s, busy, canSubmit);
        QCOMPARE(bar.summaryText(), u"已选择 2 / 3 项"_s);
        QCOMPARE(bar.hintText(), u"确认后将提交当前选择"_s);
        QTEST(bar.submitButton()->currentLabel(), "button");
        QTEST(bar.submitButton()->isEnabled(), "enabled");
    }

    void actionBarStandsSideBySideFrom420()
    {
        VoteActionBar bar;
        bar.setState(u"已选择 1 / 1 项"_s, u"确认后将提交当前选择"_s, false, true);
        // The height depends on the width, so both are set together; showing the bar then puts its
        // layout into effect before positions are read.
        bar.resize(420, bar.heightForWidth(420));
        bar.show();
        const QWidget* summary = bar.findChild<QWidget*>(u"vote-action-summary"_s);
        const VoteButton* button = bar.submitButton();
        QVERIFY(button->geometry().left() > summary->geometry().right());
        QVERIFY(button->geometry().top() < summary->geometry().bottom());

        // One pixel less crosses the limit. The bar is already visible, so the resize reaches its
        // layout at once and no waiting is needed.
        bar.resize(419, bar.heightForWidth(419));
        QVERIFY(button->geometry().top() >
                bar.findChild<QWidget*>(u"vote-action-hint"_s)->geometry().bottom());
        // Stacked, the button fills the row between margins of 12 on both sides: 419 - 24 = 395.
        QCOMPARE(button->width(), 419 - 2 * 12);
        QVERIFY(bar.heightForWidth(419) > bar.heightForWidth(420));
    }

    void comparisonBarWeights_data()
    {
        QTest::addColumn<qint64>("left");
        QTest::addColumn<qint64>("right");
        QTest::addColumn<qint64>("leftWeight");
        QTest::addColumn<qint64>("rightWeight");
        QTest::newRow("no votes: equal halves") << qint64(0) << qint64(0) << qint64(1) << qint64(1);
        // A side without votes still gets weight 1, so it keeps a sliver of the bar; 5 stays 5.
        // With no votes at all both sides get 1, which makes equal halves.
        QTest::newRow("0 and 5 give 1 : 5") << qint64(0) << qint64(5) << qint64(1) << qint64(5);
        QTest::newRow("votes as they are")
            << qint64(352) << qint64(288) << qint64(352) << qint64(288);
    }

    void comparisonBarWeights()
    {
        QFETCH(qint64, left);
        QFETCH(qint64, right);
        const VoteComparisonBar bar(side(1, left), side(2, right), false, false);
        QTEST(bar.leftWeight(), "leftWeight");
        QTEST(bar.rightWeight(), "rightWeight");
    }

    void infoPills_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<QString>("endTime");
        QTest::addColumn<QStringList>("pills");
        QTest::newRow("single choice with a deadline")
            << qint64(1) << false << u"2099-12-31 23:59:59"_s
            << QStringList{u"单选"_s, u"281人参与"_s, u"300票"_s, u"2099-12-31 23:59:59"_s};
        QTest::newRow("limit 0") << qint64(0) << false << u""_s
                                 << QStringList{u"最多0项"_s, u"281人参与"_s, u"300票"_s};
        // A deadline of nothing but white space counts as none, so the list ends with the vote
        // count, just as it does for an empty one.
        QTest::newRow("blank deadline") << qint64(3) << false << u" \t"_s
                                        << QStringList{u"最多3项"_s, u"281人参与"_s, u"300票"_s};
        // The deadline is set here but must not appear: an ended poll puts its closing notice in
        // that place.
        QTest::newRow("ended replaces the deadline")
            << qint64(2) << true << u"2024-05-01 00:00:00"_s
            << QStringList{u"最多2项"_s, u"281人参与"_s, u"300票"_s, u"投票已结束"_s};
    }

    void infoPills()
    {
        QFETCH(qint64, limit);
        QFETCH(bool, ended);
        QFETCH(QString, endTime);
        Vote vote = textVote(limit, !ended);
        vote.userCount = 281;
        vote.voteCount = 300;
        vote.end = ended;
        vote.endTimeStr = endTime;
        const VoteInfoWidget info(vote);
        QStringList pills;
        // findChildren follows the order of the child widgets, so comparing the whole list checks
        // the order of the pills as well as their texts.
        for (const PillBadge* pill : info.findChildren<PillBadge*>()) {
            pills.append(pill->text());
        }
        QTEST(pills, "pills");
    }
};

QTEST_MAIN(TestVoteParts)
#include "test_vote_parts.moc"
