#include "widgets/common/pill_badge.h"
#include "widgets/vote/vote_action_bar.h"
#include "widgets/vote/vote_button.h"
#include "viewModels/vote/vote_choice.h"
#include "widgets/vote/vote_comparison_bar.h"
#include "widgets/vote/vote_info_widget.h"
#include "widgets/vote/vote_style.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

Vote textVote(qint64 limit, bool canVote, std::optional<QList<qint64>> recorded = {})
{
    Vote vote;
    vote.userOptionLimit = limit;
    vote.canVote = canVote;
    vote.selectedSorts = std::move(recorded);
    for (qint64 sort = 1; sort <= 5; ++sort) {
        vote.options.append(VoteOption{sort, QString::number(sort), 0, std::nullopt, 0.0});
    }
    return vote;
}

VoteOption side(qint64 sort, qint64 votes)
{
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

    void choiceRules_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("canVote");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QList<qint64>>("recorded");
        QTest::addColumn<QList<qint64>>("taps");
        QTest::addColumn<QList<qint64>>("choice");
        QTest::addColumn<QList<qint64>>("blocked");

        QTest::newRow("single choice replaces")
            << qint64(1) << true << false << QList<qint64>() << QList<qint64>{1, 2}
            << QList<qint64>{2} << QList<qint64>();
        QTest::newRow("limit 0 is a single choice")
            << qint64(0) << true << false << QList<qint64>() << QList<qint64>{3, 1}
            << QList<qint64>{1} << QList<qint64>();
        QTest::newRow("tapping the chosen one drops it")
            << qint64(1) << true << false << QList<qint64>() << QList<qint64>{2, 2}
            << QList<qint64>() << QList<qint64>();
        QTest::newRow("multiple stops at the limit, in the order chosen")
            << qint64(3) << true << false << QList<qint64>() << QList<qint64>{3, 1, 5, 2}
            << QList<qint64>{3, 1, 5} << QList<qint64>{2, 4};
        QTest::newRow("dropping one makes room again")
            << qint64(3) << true << false << QList<qint64>() << QList<qint64>{1, 2, 3, 1, 4}
            << QList<qint64>{2, 3, 4} << QList<qint64>{1, 5};
        QTest::newRow("starts from the recorded vote")
            << qint64(3) << true << false << QList<qint64>{2} << QList<qint64>{4}
            << QList<qint64>{2, 4} << QList<qint64>();
        QTest::newRow("recorded vote already full")
            << qint64(2) << true << false << QList<qint64>{1, 2} << QList<qint64>{3}
            << QList<qint64>{1, 2} << QList<qint64>{3, 4, 5};
        QTest::newRow("nothing while busy")
            << qint64(3) << true << true << QList<qint64>{2} << QList<qint64>{1, 2}
            << QList<qint64>{2} << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("nothing when the poll takes no votes")
            << qint64(1) << false << false << QList<qint64>{2} << QList<qint64>{1, 2}
            << QList<qint64>{2} << QList<qint64>{1, 2, 3, 4, 5};
    }

    void choiceRules()
    {
        QFETCH(qint64, limit);
        QFETCH(bool, canVote);
        QFETCH(bool, busy);
        QFETCH(QList<qint64>, recorded);
        QFETCH(QList<qint64>, taps);
        QFETCH(QList<qint64>, choice);
        QFETCH(QList<qint64>, blocked);
        const Vote vote =
            textVote(limit, canVote, recorded.isEmpty() ? std::nullopt : std::optional(recorded));
        VoteChoice state(vote);
        for (const qint64 sort : taps) {
            state.toggle(vote, busy, sort);
        }
        QCOMPARE(state.sorts(), choice);
        QList<qint64> cannot;
        for (qint64 sort = 1; sort <= 5; ++sort) {
            if (!state.canToggle(vote, busy, sort)) {
                cannot.append(sort);
            }
        }
        QCOMPARE(cannot, blocked);
    }

    void actionBarTexts_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("canSubmit");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing chosen") << 0 << qint64(1) << false << false << u"已选择 0 / 1 项"_s
                                        << u"请选择后再确认投票"_s << u"确认投票"_s << false;
        QTest::newRow("limit 0 counts as 1")
            << 0 << qint64(0) << false << false << u"已选择 0 / 1 项"_s << u"请选择后再确认投票"_s
            << u"确认投票"_s << false;
        QTest::newRow("ready") << 2 << qint64(3) << false << true << u"已选择 2 / 3 项"_s
                               << u"确认后将提交当前选择"_s << u"确认投票"_s << true;
        QTest::newRow("no submit action")
            << 2 << qint64(3) << false << false << u"已选择 2 / 3 项"_s << u"确认后将提交当前选择"_s
            << u"确认投票"_s << false;
        QTest::newRow("busy") << 2 << qint64(3) << true << true << u"已选择 2 / 3 项"_s
                              << u"正在提交投票结果..."_s << u"提交中..."_s << false;
    }

    void actionBarTexts()
    {
        QFETCH(int, chosen);
        QFETCH(qint64, limit);
        QFETCH(bool, busy);
        QFETCH(bool, canSubmit);
        VoteActionBar bar;
        bar.setState(chosen, limit, busy, canSubmit);
        QTEST(bar.summaryText(), "summary");
        QTEST(bar.hintText(), "hint");
        QTEST(bar.submitButton()->currentLabel(), "button");
        QTEST(bar.submitButton()->isEnabled(), "enabled");
    }

    void actionBarStandsSideBySideFrom420()
    {
        VoteActionBar bar;
        bar.setState(1, 1, false, true);
        bar.resize(420, bar.heightForWidth(420));
        bar.show();
        const QWidget* summary = bar.findChild<QWidget*>(u"vote-action-summary"_s);
        const VoteButton* button = bar.submitButton();
        QVERIFY(button->geometry().left() > summary->geometry().right());
        QVERIFY(button->geometry().top() < summary->geometry().bottom());

        bar.resize(419, bar.heightForWidth(419));
        QVERIFY(button->geometry().top() >
                bar.findChild<QWidget*>(u"vote-action-hint"_s)->geometry().bottom());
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
        QTest::newRow("blank deadline") << qint64(3) << false << u" \t"_s
                                        << QStringList{u"最多3项"_s, u"281人参与"_s, u"300票"_s};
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
        for (const PillBadge* pill : info.findChildren<PillBadge*>()) {
            pills.append(pill->text());
        }
        QTEST(pills, "pills");
    }
};

QTEST_MAIN(TestVoteParts)
#include "test_vote_parts.moc"
