// A hostile poll in a 1280 x 860 window: 10,000 text options, some with picture attachments
// whose addresses are file: and javascript:, served by the fake forum on a thread of its own.
// Three runs of: the poll opened until every option is measured and the first shown, then the
// last option scrolled to, chosen and the vote sent until the results show. For each phase the
// longest stall of the UI thread's event loop (wall and the UI thread's CPU time), the time until
// done and the option views that exist, with the machine's load. Run a Release build:
// pelorand_poll_bench (offscreen unless QT_QPA_PLATFORM says otherwise).
#include "bench_application.h"
#include "forum_thread.h"
#include "machine_load.h"
#include "services/vote/vote_service.h"
#include "support/fake_vote_routes.h"
#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "ui_stall_watch.h"
#include "viewModels/vote/poll_view_model.h"
#include "widgets/vote/no_image_vote_widget.h"
#include "widgets/vote/vote_button.h"
#include "widgets/vote/vote_option_tile.h"
#include "widgets/vote/vote_widget.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 kPollId = 7886201;
constexpr int kOptions = 10'000;
constexpr int kRuns = 3;
constexpr int kHangGuardMs = 120'000;

std::shared_ptr<FakeVoteState> hostilePoll(FakeForumServer& server, const ForumEndpoints&)
{
    std::shared_ptr<FakeVoteState> state =
        registerFakeVoteRoutes(server, QStringLiteral("vizu.test"));
    FakeVoteState::Poll poll;
    poll.title = QStringLiteral("一万个选项的投票");
    poll.userOptionLimit = 3;
    poll.endTimeStr = QStringLiteral("2099-01-01 00:00:00");
    for (qint64 sort = 1; sort <= kOptions; ++sort) {
        QString attachment;
        if (sort % 3 == 1) {
            attachment = sort % 2 ? QStringLiteral("file:///etc/passwd")
                                  : QStringLiteral("javascript:alert(document.cookie)");
        }
        poll.options.append({sort, QStringLiteral("选项 %1 ").arg(sort).repeated(1 + sort % 4),
                             (sort * 7919) % 97, attachment});
        poll.userCount += (sort * 7919) % 97;
    }
    state->polls.insert(kPollId, poll);
    return state;
}

struct Phase {
    std::vector<double> stall;
    std::vector<double> stallCpu;
    std::vector<double> done;
    std::vector<double> views;
};

void report(const char* name, std::vector<double> values, const char* unit)
{
    std::sort(values.begin(), values.end());
    std::printf("  %-34s min %8.1f  median %8.1f  max %8.1f %s\n", name, values.front(),
                values[values.size() / 2], values.back(), unit);
}

void reportPhase(const char* name, const Phase& phase)
{
    std::printf("%s\n", name);
    report("longest stall, wall", phase.stall, "ms (target < 50)");
    report("longest stall, UI thread CPU", phase.stallCpu, "ms");
    report("until done", phase.done, "ms");
    report("option views at the end", phase.views, "");
}

// What the program has done by the time a thread page shows a poll: the theme's fonts loaded
// for Chinese text in every weight the poll uses, and the icon font. Without it the first run
// would count loading fonts as opening the poll.
void loadFontsAsTheProgramHas(const QWidget& context)
{
    QImage canvas(400, 60, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    for (int role = 0; role < kTextRoleCount; ++role) {
        for (const QFont::Weight weight : {QFont::Normal, QFont::Bold, QFont::ExtraBold}) {
            QFont font = PelorandThemeContext::font(&context, TextRole(role));
            font.setWeight(weight);
            painter.setFont(font);
            painter.drawText(canvas.rect(), Qt::TextWordWrap,
                             QStringLiteral("一万个选项的投票 已选择 0 / 3 项 12.5% 97票"));
        }
    }
    appIcons::paint(painter, QRectF(0, 0, 20, 20), appIcons::checkCircle, Qt::black, 20);
}

int optionViews(const QWidget& root)
{
    return int(root.findChildren<VoteOptionTile*>().size());
}

} // namespace

int main()
{
    ensureBenchApplication();
    ForumThread<std::shared_ptr<FakeVoteState>> forum(hostilePoll);
    if (!forum.listening()) {
        std::fprintf(stderr, "the fake forum cannot listen\n");
        return 1;
    }
    AppHttpClient client(forum.endpoints(), {});
    VoteService service(client);
    std::printf("poll of %d options, %d runs, load before: %s\n", kOptions, kRuns,
                machineLoad().constData());

    {
        QWidget context;
        loadFontsAsTheProgramHas(context);
    }

    Phase open;
    Phase vote;
    for (int run = 0; run < kRuns; ++run) {
        QScrollArea window;
        window.setWidgetResizable(true);
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        window.setWidget(content);
        window.resize(1280, 860);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            std::fprintf(stderr, "the window was not shown\n");
        }
        // The empty window painted: its first paint is not the poll's.
        QCoreApplication::processEvents();

        UiStallWatch watch;
        QElapsedTimer clock;
        watch.start();
        clock.start();
        auto* poll = new VoteWidget(std::make_unique<PollViewModel>(service, kPollId), nullptr);
        layout->addWidget(poll);
        layout->addStretch(1);
        const auto text = [poll] { return qobject_cast<NoImageVoteWidget*>(poll->layoutView()); };
        // Every option measured, the first in view.
        const auto fullyShown = [&text] {
            return text() && text()->isComplete() && text()->tile(1);
        };
        if (!QTest::qWaitFor(fullyShown, kHangGuardMs)) {
            std::fprintf(stderr, "the poll did not show\n");
            return 1;
        }
        open.done.push_back(double(clock.nsecsElapsed()) / 1e6);
        open.stall.push_back(watch.stop());
        open.stallCpu.push_back(watch.longestCpuMs());
        open.views.push_back(optionViews(*poll));

        // The last option, scrolled to and tapped, then the vote sent.
        window.verticalScrollBar()->setValue(window.verticalScrollBar()->maximum());
        if (!QTest::qWaitFor([&text] { return text()->tile(kOptions) != nullptr; }, kHangGuardMs)) {
            std::fprintf(stderr, "the last option did not come into view\n");
            return 1;
        }
        // Every share of the part in view made.
        QCoreApplication::processEvents();
        VoteOptionTile* last = text()->tile(kOptions);
        auto* submit = poll->findChild<VoteButton*>(QStringLiteral("vote-submit-button"));
        if (!last || !submit) {
            std::fprintf(stderr, "no last option or no submit button\n");
            return 1;
        }
        const quint64 revision = poll->model()->voteRevision();
        watch.start();
        clock.start();
        QTest::mouseClick(last, Qt::LeftButton);
        QTest::mouseClick(submit, Qt::LeftButton);
        // Every option measured again, every tile showing the results.
        const auto resultsShown = [poll, revision, &text] {
            const QList<VoteOptionTile*> tiles = text()->tiles();
            return poll->model()->voteRevision() != revision && !poll->model()->isBusy() &&
                   text()->isComplete() &&
                   std::all_of(tiles.cbegin(), tiles.cend(),
                               [](const VoteOptionTile* tile) { return tile->isResultsMode(); });
        };
        if (!QTest::qWaitFor(resultsShown, kHangGuardMs)) {
            std::fprintf(stderr, "the vote did not come back\n");
            return 1;
        }
        // The turn that shows the results.
        QCoreApplication::processEvents();
        vote.done.push_back(double(clock.nsecsElapsed()) / 1e6);
        vote.stall.push_back(watch.stop());
        vote.stallCpu.push_back(watch.longestCpuMs());
        vote.views.push_back(optionViews(*poll));
        // The next run starts on a poll the user has not voted in.
        forum.withServer(
            [&forum](FakeForumServer&) { forum.routes()->polls[kPollId].mySorts.clear(); });
    }
    reportPhase("opening the poll", open);
    reportPhase("choosing the last option and voting", vote);
    std::printf("load after: %s\n", machineLoad().constData());
    return 0;
}
