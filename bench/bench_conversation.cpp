// A private conversation as the reader sees it: the demo's conversation of 1,000 messages over
// 20 days (texts, links, pictures and cards, pictures from the fake forum on a thread of its
// own) in a window 1280 pixels wide. The conversation's pages are read into records beforehand and
// answered at once, so that only the page's own work is timed.
//
// - Showing: every page loaded into the view model, from those records to the conversation laid
//   out at its newest message and painted with the pictures in view in place, against Chromium
//   (a QWebEnginePage offscreen) loading the same bubbles in a plain page styled like the
//   forum's web message page, with its pictures from the fake forum (which may cache them),
//   scrolled to its newest message and painted there. Both warm: the first load is not counted,
//   the median of ten is. The entries each side laid out are printed beside the times: Pelorand
//   lays out those near the view only. Memory is the proportional set size (PSS) the page
//   adds, for Chromium with its helper processes.
// - First frame: from the answer of the first page to the first frame painted.
// - Scrolling: every wheel notch from the top to the bottom of the whole conversation, each
//   step timed with the events it causes, its layout and the paint of what changed.
// - Older pages: from page 1, scrolling to the top loads the next older page: the UI thread's
//   CPU time of that step and how far the message at the top of the view moved.
// - Sending: from the forum's acceptance of a message to the frame that shows it (page 1
//   reloaded, as after every send), and the scroll to it that follows.
//
// Run a Release build: QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
//   QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu pelorand_conversation_bench
#include "auth/web_login_profile.h"
#include "bench_measure.h"
#include "demo_data.h"
#include "demo_messages.h"
#include "forum_thread.h"
#include "network/app_http_client.h"
#include "pages/message/private_message_detail_widget.h"
#include "services/composer/composer_image_picker_service.h"
#include "services/media/image_loader.h"
#include "services/private_message/private_message_detail_service.h"
#include "services/private_message/private_message_send_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_message_routes.h"
#include "support/thread_cpu_time.h"
#include "viewModels/message/private_message_conversation.h"
#include "viewModels/message/private_message_detail_view_model.h"
#include "widgets/common/lazy_card_column.h"
#include "widgets/private_message/private_message_bubble.h"
#include "widgets/private_message/private_message_composer_bar.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using OrderedJson = nlohmann::ordered_json;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kRuns = 10;
constexpr int kScrollPasses = 3;
constexpr int kOlderPages = 20;
constexpr int kSends = 10;

// The conversation's pages, read once into records. A page is answered once the gate in place
// opens (the next turn of the event loop without one), never within the call, as over the
// network. A send keeps the message in the conversation and reads the pages again before it
// answers.
class ReadyConversation final : public PrivateMessageDetailService,
                                public PrivateMessageSendService {
public:
    ReadyConversation(AppHttpClient& client, FakeMessageState& state, qint64 puid)
        : PrivateMessageDetailService(client)
        , PrivateMessageSendService(client)
        , m_state(state)
        , m_puid(puid)
    {
        readPages();
    }

    QCoro::Task<PrivateMessageDetail> getDetail(qint64 page, qint64) override
    {
        std::shared_ptr<FakeAnswerGate> gate = m_gate;
        if (!gate) {
            gate = std::make_shared<FakeAnswerGate>();
            QMetaObject::invokeMethod(gate.get(), &FakeAnswerGate::release, Qt::QueuedConnection);
        }
        if (!gate->isReleased()) {
            co_await qCoro(gate.get(), &FakeAnswerGate::released);
        }
        co_return m_pages.at(std::clamp<qsizetype>(page - 1, 0, m_pages.size() - 1));
    }

    // Holds the answers until the gate opens; a new gate for every hold.
    FakeAnswerGate& hold()
    {
        m_gate = std::make_shared<FakeAnswerGate>();
        return *m_gate;
    }
    void stopHolding() { m_gate.reset(); }

    QCoro::Task<> sendMessage(QString content, qint64) override
    {
        FakeMessageState::Conversation& conversation = *m_state.conversation(m_puid);
        const qint64 last = conversation.messages.last().at("createTime").get<qint64>();
        m_state.addMessage(conversation, m_state.loginPuid, content, last + 60);
        readPages();
        accepted.start();
        co_return;
    }

    // Started when the last send was accepted.
    QElapsedTimer accepted;

    qsizetype pageCount() const { return m_pages.size(); }
    const QList<PrivateMessageDetail>& pages() const { return m_pages; }

private:
    void readPages()
    {
        const FakeMessageState::Conversation& conversation = *m_state.conversation(m_puid);
        const QList<OrderedJson>& messages = conversation.messages;
        const qint64 size = PrivateMessageDetailService::pageSize;
        const qint64 total = messages.size();
        const qint64 totalPage = std::max<qint64>(1, (total + size - 1) / size);
        m_pages.clear();
        for (qint64 page = 1; page <= totalPage; ++page) {
            // Page 1 holds the newest messages; each page lists its messages oldest first.
            OrderedJson list = OrderedJson::array();
            const qint64 newest = total - 1 - (page - 1) * size;
            for (qint64 i = std::max<qint64>(newest - size + 1, 0); i <= newest; ++i) {
                list.push_back(messages.at(i));
            }
            const bool end = page >= totalPage;
            OrderedJson data;
            data["isSystem"] = conversation.isSystem;
            data["unread"] = 0;
            data["isban"] = conversation.isban;
            data["loginPuid"] = m_state.loginPuid;
            data["interval"] = conversation.interval;
            data["page"] = {{"pageNum", page},
                            {"pageSize", size},
                            {"total", total},
                            {"isEnd", end ? 1 : 0},
                            {"nextPage", end ? page : page + 1},
                            {"totalPage", totalPage}};
            data["pmDetailList"] = std::move(list);
            m_pages.append(PrivateMessageDetail::fromJson(data));
        }
    }

    FakeMessageState& m_state;
    qint64 m_puid;
    QList<PrivateMessageDetail> m_pages;
    std::shared_ptr<FakeAnswerGate> m_gate;
};

class NoPicker final : public ComposerImagePickerService {
public:
    QCoro::Task<std::optional<PickedComposerImage>> pickImage() override { co_return {}; }
};

// The forum serves the pictures (made on request) from a thread of its own, as a forum
// elsewhere would: the UI thread's time is the program's alone.
using PictureForum = ForumThread<bool>;

struct Environment {
    std::unique_ptr<PictureForum> forum;
    ForumEndpoints endpoints;
    std::unique_ptr<AppHttpClient> client;
    std::unique_ptr<ImageLoader> images;
    FakeMessageState state;
    std::shared_ptr<ReadyConversation> conversation;
    std::unique_ptr<QWidget> window;
};

// A conversation's view model and page in the window.
struct Shown {
    std::unique_ptr<PrivateMessageDetailViewModel> model;
    std::unique_ptr<PrivateMessageDetailWidget> page;
};

std::unique_ptr<PrivateMessageDetailViewModel> newModel(Environment& env)
{
    return std::make_unique<PrivateMessageDetailViewModel>(*env.conversation, env.conversation,
                                                           nullptr, std::make_shared<NoPicker>(),
                                                           demoLongConversationPuid);
}

std::unique_ptr<PrivateMessageDetailWidget> newPage(Environment& env,
                                                    PrivateMessageDetailViewModel& model)
{
    auto page = std::make_unique<PrivateMessageDetailWidget>(
        model, env.images.get(), nullptr, u"老朋友"_s, std::nullopt, 1.0, env.window.get());
    page->setGeometry(env.window->rect());
    page->show();
    return page;
}

// Loads every page into the view model, as scrolling up to the first message would.
void loadAllPages(PrivateMessageDetailViewModel& model)
{
    for (int guard = 0; guard < 1000 && !model.hasReachedEnd(); ++guard) {
        QCoro::Task<> loading = model.loadMore();
        benchMeasure::settle();
    }
}

// Lets the pictures asked for arrive (they come from the memory cache once warm).
void waitForPictures(ImageLoader& images)
{
    QElapsedTimer limit;
    limit.start();
    do {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        benchMeasure::runDeferredDeletes();
    } while ((images.unfinishedLoadCount() > 0 || images.pendingLoadCount() > 0) &&
             limit.elapsed() < 10'000);
    QCoreApplication::processEvents();
}

// What one turn of the event loop does after an input event: posted events (layout and the
// cards' syncs), timers and zero-time calls, then the paint of what became dirty, and the
// deletion of the cards that went.
void finishFrame()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    benchMeasure::runDeferredDeletes();
}

// From the records of every page to the page painted at the newest message, pictures in view.
double timeShowing(Environment& env, PrivateMessageDetailViewModel& model,
                   std::unique_ptr<PrivateMessageDetailWidget>& keep)
{
    keep.reset();
    benchMeasure::settle();
    QElapsedTimer clock;
    clock.start();
    keep = newPage(env, model);
    finishFrame();
    waitForPictures(*env.images);
    keep->repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

// The bubble nearest the top of the view and where it stands.
std::pair<QString, int> topBubble(PrivateMessageDetailWidget& page)
{
    QWidget* viewport = page.scrollArea()->viewport();
    for (QWidget* card : page.entryColumn()->cards()) {
        const int y = card->mapTo(viewport, QPoint(0, 0)).y();
        if (card->isVisible() && y + card->height() > 0 &&
            qobject_cast<PrivateMessageBubble*>(card)) {
            return {card->objectName(), y};
        }
    }
    return {QString(), 0};
}

struct Figures {
    double pelorandMs = 0;
    double pelorandPageMib = 0;
    double pelorandWithWarmUpMib = 0;
    double chromiumMs = 0;
    double chromiumMib = 0;
    qsizetype entries = 0;
    qsizetype built = 0;
    int pageHeight = 0;
    // Where Pelorand's view stood at the end of a load: at the newest message.
    bool pelorandAtNewest = false;
    qsizetype chromiumEntries = 0;
    qsizetype chromiumPictures = 0;
    std::vector<double> firstFrames;
    std::vector<double> scrollSteps;
    std::vector<double> scrollStepsCpu;
    // Each step over 16 ms of wall or CPU time: its pass and its step in the pass (from 1), its
    // times and the entries whose cards it made.
    struct SlowStep {
        int pass = 0;
        int step = 0;
        double wallMs = 0;
        double cpuMs = 0;
        // The wheel event with what it ran at once, then the events, timers and paint of the
        // turn; the rest is the deletion of the cards that went.
        double wheelMs = 0;
        double eventsMs = 0;
        QStringList made;
    };
    std::vector<SlowStep> slowSteps;
    std::vector<double> olderCpu;
    std::vector<double> olderWall;
    std::vector<int> olderDrift;
    std::vector<double> sends;
    std::vector<double> sendScrolls;
};

void measureShowing(Environment& env, Figures& figures)
{
    auto model = newModel(env);
    QCoro::Task<> first = model->init();
    benchMeasure::settle();
    loadAllPages(*model);
    if (model->detail()->pmDetailList.size() < 1000) {
        std::fprintf(stderr, "the view model holds %lld messages\n",
                     static_cast<long long>(model->detail()->pmDetailList.size()));
    }
    const qint64 processBefore = benchMeasure::treePssKib();
    std::unique_ptr<PrivateMessageDetailWidget> page;
    timeShowing(env, *model, page); // warm-up
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        times.push_back(timeShowing(env, *model, page));
    }
    figures.pelorandMs = benchMeasure::median(times);
    page.reset();
    benchMeasure::settle();
    const qint64 before = benchMeasure::treePssKib();
    timeShowing(env, *model, page);
    const qint64 after = benchMeasure::treePssKib();
    figures.pelorandPageMib = double(after - before) / 1024;
    figures.pelorandWithWarmUpMib = double(after - processBefore) / 1024;
    figures.entries = page->entries().size();
    figures.built = page->entryColumn()->cards().size();
    figures.pageHeight = page->scrollArea()->widget()->height();
    const QScrollBar* shownBar = page->scrollArea()->verticalScrollBar();
    figures.pelorandAtNewest = shownBar->value() >= shownBar->maximum();

    // Wheel notches from the top to the bottom.
    QScrollArea* area = page->scrollArea();
    QScrollBar* bar = area->verticalScrollBar();
    for (int pass = 0; pass < kScrollPasses; ++pass) {
        bar->setValue(0);
        benchMeasure::settle();
        page->repaint();
        for (int i = 0; i < 20'000 && bar->value() < bar->maximum(); ++i) {
            const QList<QWidget*> cardsBefore = page->entryColumn()->cards();
            const double cpu = threadCpuMs();
            QElapsedTimer clock;
            clock.start();
            const QPointF at(area->viewport()->width() / 2.0, area->viewport()->height() / 2.0);
            QWheelEvent event(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(area->viewport(), &event);
            const double wheelMs = double(clock.nsecsElapsed()) / 1e6;
            // finishFrame(), its parts timed.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            const double eventsMs = double(clock.nsecsElapsed()) / 1e6 - wheelMs;
            benchMeasure::runDeferredDeletes();
            figures.scrollSteps.push_back(double(clock.nsecsElapsed()) / 1e6);
            figures.scrollStepsCpu.push_back(threadCpuMs() - cpu);
            if (figures.scrollStepsCpu.back() > 16 || figures.scrollSteps.back() > 16) {
                Figures::SlowStep slow{pass + 1,
                                       i + 1,
                                       figures.scrollSteps.back(),
                                       figures.scrollStepsCpu.back(),
                                       wheelMs,
                                       eventsMs,
                                       {}};
                for (QWidget* card : page->entryColumn()->cards()) {
                    if (!cardsBefore.contains(card)) {
                        slow.made.append(card->objectName());
                    }
                }
                figures.slowSteps.push_back(std::move(slow));
            }
        }
        waitForPictures(*env.images);
    }
    page.reset();
    benchMeasure::settle();
}

void measureFirstFrames(Environment& env, Figures& figures)
{
    for (int run = 0; run < kRuns + 1; ++run) {
        auto model = newModel(env);
        auto page = newPage(env, *model);
        FakeAnswerGate& answer = env.conversation->hold();
        QCoro::Task<> loading = model->init();
        benchMeasure::settle();
        page->repaint();
        // The answer arrives: the view model takes it and the page draws it.
        QElapsedTimer clock;
        clock.start();
        answer.release();
        finishFrame();
        page->repaint();
        if (run > 0) {
            figures.firstFrames.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        env.conversation->stopHolding();
        if (page->entryColumn()->cards().isEmpty()) {
            std::fprintf(stderr, "the first frame showed no message\n");
        }
        page.reset();
        model.reset();
        benchMeasure::settle();
    }
}

void measureOlderPages(Environment& env, Figures& figures)
{
    auto model = newModel(env);
    auto page = newPage(env, *model);
    QCoro::Task<> loading = model->init();
    benchMeasure::settle();
    waitForPictures(*env.images);
    QScrollBar* bar = page->scrollArea()->verticalScrollBar();
    for (int i = 0; i < kOlderPages && !model->hasReachedEnd(); ++i) {
        // Near the top, short of the distance that loads: the message there is the anchor.
        bar->setValue(PrivateMessageDetailWidget::kLoadOlderDistance + 1);
        benchMeasure::settle();
        page->repaint();
        const qsizetype messages = model->detail()->pmDetailList.size();
        // A step closer starts the load; its answer waits.
        FakeAnswerGate& answer = env.conversation->hold();
        bar->setValue(bar->value() - 2);
        finishFrame();
        if (!model->isLoadingMore()) {
            std::fprintf(stderr, "scrolling near the top loaded nothing\n");
            break;
        }
        // Where the reader's step left the message at the top: it stays there.
        page->repaint();
        const auto [key, y] = topBubble(*page);
        const double cpu = threadCpuMs();
        QElapsedTimer clock;
        clock.start();
        answer.release();
        finishFrame();
        figures.olderWall.push_back(double(clock.nsecsElapsed()) / 1e6);
        figures.olderCpu.push_back(threadCpuMs() - cpu);
        env.conversation->stopHolding();
        if (model->detail()->pmDetailList.size() <= messages) {
            std::fprintf(stderr, "no older page came\n");
            break;
        }
        QWidget* anchor = page->entryColumn()->findChild<QWidget*>(key);
        const int after =
            anchor ? anchor->mapTo(page->scrollArea()->viewport(), QPoint()).y() : y + 100'000;
        figures.olderDrift.push_back(after - y);
        if (after != y) {
            std::fprintf(stderr, "page %d: %s moved %d px\n", i + 2, qPrintable(key), after - y);
        }
        waitForPictures(*env.images);
    }
}

void measureSends(Environment& env, Figures& figures)
{
    auto model = newModel(env);
    auto page = newPage(env, *model);
    QCoro::Task<> first = model->init();
    benchMeasure::settle();
    loadAllPages(*model);
    benchMeasure::settle();
    waitForPictures(*env.images);
    for (int i = 0; i < kSends; ++i) {
        PrivateMessageComposerBar* composer = page->composer();
        if (!composer) {
            std::fprintf(stderr, "the conversation has no composer\n");
            return;
        }
        composer->field()->setPlainText(u"测速消息 %1"_s.arg(i + 1));
        benchMeasure::settle();
        const qint64 pmid = env.state.nextPmid;
        QCoro::Task<> sending = page->handleSendText();
        const QElapsedTimer& clock = env.conversation->accepted;
        const auto holds = [&] {
            const auto& detail = model->detail();
            return detail && !detail->pmDetailList.isEmpty() &&
                   detail->pmDetailList.last().pmid == pmid && !model->isLoading();
        };
        QElapsedTimer limit;
        limit.start();
        while (!holds() && limit.elapsed() < 2000) {
            finishFrame();
        }
        finishFrame();
        page->repaint();
        figures.sends.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!holds()) {
            std::fprintf(stderr, "the sent message %lld did not come back\n",
                         static_cast<long long>(pmid));
        }
        QScrollBar* bar = page->scrollArea()->verticalScrollBar();
        benchMeasure::settle();
        while (bar->value() < bar->maximum() && limit.elapsed() < 2000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        figures.sendScrolls.push_back(double(clock.nsecsElapsed()) / 1e6);
        benchMeasure::settle();
    }
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// The conversation in a plain page styled like the forum's web message page.
QString webPage(const QList<PrivateMessageDetail>& pages, qint64 loginPuid)
{
    QList<SinglePrivateMessage> all;
    for (const PrivateMessageDetail& page : pages) {
        all.append(page.pmDetailList);
    }
    const auto entries =
        privateMessageConversation::buildEntries(privateMessageConversation::orderedMessages(all));
    QString html = QStringLiteral(
        "<!doctype html><html><head><meta charset=\"utf-8\"><style>"
        "body{margin:0;background:#fbf8ff;color:#1b1b21;font:15px/1.55 'Noto Sans CJK SC',"
        "sans-serif}"
        ".head{position:sticky;top:0;background:#fbf8ff;border-bottom:1px solid #c6c5d0;"
        "padding:12px 16px;font-weight:700;z-index:1}"
        ".list{padding:12px 16px 16px}"
        ".day{display:flex;align-items:center;gap:12px;color:#46464f;font-size:12px;"
        "margin:12px 0}.day:before,.day:after{content:'';flex:1;border-top:1px solid #c6c5d0}"
        ".row{display:flex;gap:10px;margin:0 0 12px;align-items:flex-start}"
        ".row.mine{flex-direction:row-reverse}"
        ".avatar{width:36px;height:36px;border-radius:50%;object-fit:cover;flex:none}"
        ".col{max-width:360px;display:flex;flex-direction:column}.mine .col{align-items:flex-end}"
        ".bubble{padding:10px 14px;border-radius:18px 18px 18px 8px;background:#e3e1ec;"
        "overflow-wrap:anywhere}"
        ".mine .bubble{border-radius:18px 18px 8px 18px;background:#4f5ba8;color:#fff}"
        ".bubble p{margin:0}.bubble img{max-width:100%;height:auto;border-radius:10px}"
        ".bubble a{color:inherit}"
        ".card{border:1px solid #c6c5d0;border-radius:14px;padding:10px;background:#fff;"
        "color:#1b1b21}.card .title{font-weight:700}"
        ".strip{display:flex;gap:8px;overflow:hidden;height:164px;margin:8px 0}"
        ".strip img{height:164px;width:auto;border-radius:10px}"
        ".time{color:#46464f;font-size:11px;margin-top:4px}"
        "</style></head><body><div class=\"head\">老朋友 · 共 ");
    html += QString::number(all.size()) + u" 条消息</div><div class=\"list\">"_s;
    for (const auto& entry : entries) {
        if (const auto* divider =
                std::get_if<privateMessageConversation::DateDividerEntry>(&entry)) {
            html += u"<div class=\"day\">"_s + divider->day.toString(u"yyyy-MM-dd"_s) + u"</div>"_s;
            continue;
        }
        const SinglePrivateMessage& message =
            std::get<privateMessageConversation::MessageEntry>(entry).message;
        const bool mine = message.puid == loginPuid;
        html += mine ? u"<div class=\"row mine\">"_s : u"<div class=\"row\">"_s;
        html += u"<img class=\"avatar\" src=\""_s + escaped(message.headerPic) + u"\" alt=\"\">"_s;
        html += u"<div class=\"col\"><div class=\"bubble\">"_s + message.content;
        if (message.cardPm) {
            const CardPm& card = *message.cardPm;
            html += u"<div class=\"card\"><div class=\"title\">"_s + escaped(card.title) +
                    u"</div><div class=\"strip\">"_s;
            for (const CardPmImage& image : card.images) {
                html += u"<img src=\""_s + escaped(image.url) + u"\" width=\""_s +
                        QString::number(image.width) + u"\" height=\""_s +
                        QString::number(image.height) + u"\" alt=\"\">"_s;
            }
            html += u"</div><div>"_s + escaped(card.intro) + u"</div><a href=\""_s +
                    escaped(card.redirection.url) + u"\">"_s + escaped(card.redirection.text) +
                    u"</a></div>"_s;
        }
        html += u"</div><div class=\"time\">"_s +
                message.sentAt().toString(u"yyyy-MM-dd HH:mm:ss"_s) + u"</div></div></div>"_s;
    }
    return html + u"</div></body></html>"_s;
}

void measureChromium(Environment& env, Figures& figures)
{
    const qint64 before = benchMeasure::treePssKib();
    QWebEngineView view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.page()->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    view.resize(kWidth, kHeight);
    view.show();
    const QString html = webPage(env.conversation->pages(), env.state.loginPuid);
    const QUrl base(u"http://my."_s + env.endpoints.forumDomain + u"/"_s);
    // Opened at the newest message, as the program opens a conversation.
    const auto end = benchMeasure::ChromiumEnd::bottom;
    benchMeasure::chromiumLoadMs(*view.page(), html, base, end); // warm-up
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        times.push_back(benchMeasure::chromiumLoadMs(*view.page(), html, base, end));
    }
    benchMeasure::settle();
    figures.chromiumMs = benchMeasure::median(times);
    figures.chromiumMib = double(benchMeasure::treePssKib() - before) / 1024;
    figures.chromiumEntries =
        html.count(u"<div class=\"row"_s) + html.count(u"<div class=\"day\""_s);
    figures.chromiumPictures = html.count(u"<img "_s);
    std::printf("  Chromium page: %lld bytes of HTML\n",
                static_cast<long long>(html.toUtf8().size()));
}

QString loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed()
                                          : u"unknown"_s;
}

double largest(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

void report(const Figures& figures)
{
    std::printf("load average: %s\n", qPrintable(loadAverage()));
    std::printf("Conversation of %lld entries at %d px, median of %d warm loads\n",
                static_cast<long long>(figures.entries), kWidth, kRuns);
    const benchMeasure::SideWork pelorand{
        figures.pelorandAtNewest
            ? u"the newest message painted with the pictures in view in place"_s
            : u"the page painted, NOT at the newest message"_s,
        u"%1 of %2 entries laid out (the rest stand at estimated heights), page %3 px high"_s
            .arg(figures.built)
            .arg(figures.entries)
            .arg(figures.pageHeight)};
    const benchMeasure::SideWork chromium{
        u"the second animation frame after the load, scrolled to the newest message"_s,
        u"%1 of %1 entries laid out, all %2 pictures loaded (cacheable, from the cache once "
        u"warm)"_s.arg(figures.chromiumEntries)
            .arg(figures.chromiumPictures)};
    benchMeasure::printSideBySide(figures.pelorandMs, figures.pelorandPageMib,
                                  figures.pelorandWithWarmUpMib, pelorand, figures.chromiumMs,
                                  figures.chromiumMib, chromium,
                                  figures.built == figures.chromiumEntries);
    const double first = benchMeasure::median(figures.firstFrames);
    std::printf("First frame after the first page's answer: median %.2f ms, slowest %.2f ms "
                "(target < 50 ms: %s)\n",
                first, largest(figures.firstFrames), first < 50 ? "met" : "MISSED");
    const double scroll95 = benchMeasure::percentile(figures.scrollSteps, 0.95);
    const auto stalls = std::count_if(figures.scrollSteps.begin(), figures.scrollSteps.end(),
                                      [](double ms) { return ms > 16; });
    std::printf("Scroll step with layout and paint: p95 %.2f ms, median %.2f ms, slowest %.2f "
                "ms over %zu steps; %lld over 16 ms (target p95 < 8 ms, none over 16 ms: %s)\n",
                scroll95, benchMeasure::median(figures.scrollSteps), largest(figures.scrollSteps),
                figures.scrollSteps.size(), static_cast<long long>(stalls),
                scroll95 < 8 && stalls == 0 ? "met" : "MISSED");
    // The same steps in the UI thread's CPU time: on a busy machine the wall time also counts
    // the time other processes run.
    const auto cpuStalls =
        std::count_if(figures.scrollStepsCpu.begin(), figures.scrollStepsCpu.end(),
                      [](double ms) { return ms > 16; });
    std::printf("Scroll step, UI-thread CPU: p95 %.2f ms, median %.2f ms, slowest %.2f ms; %lld "
                "over 16 ms\n",
                benchMeasure::percentile(figures.scrollStepsCpu, 0.95),
                benchMeasure::median(figures.scrollStepsCpu), largest(figures.scrollStepsCpu),
                static_cast<long long>(cpuStalls));
    for (const Figures::SlowStep& slow : figures.slowSteps) {
        std::printf("  step %d:%d over 16 ms: wall %.2f ms (wheel %.2f, turn %.2f, deletions "
                    "%.2f), CPU %.2f ms, made %s\n",
                    slow.pass, slow.step, slow.wallMs, slow.wheelMs, slow.eventsMs,
                    slow.wallMs - slow.wheelMs - slow.eventsMs, slow.cpuMs,
                    slow.made.isEmpty() ? "nothing" : qPrintable(slow.made.join(u", "_s)));
    }
    const double olderCpu = largest(figures.olderCpu);
    int drift = 0;
    for (const int each : figures.olderDrift) {
        drift = std::max(drift, std::abs(each));
    }
    std::printf("Older page: UI-thread CPU median %.2f ms, slowest %.2f ms (wall median %.2f "
                "ms); the top message moved at most %d px over %zu pages (target < 16 ms and 0 "
                "px: %s)\n",
                benchMeasure::median(figures.olderCpu), olderCpu,
                benchMeasure::median(figures.olderWall), drift, figures.olderCpu.size(),
                olderCpu < 16 && drift == 0 ? "met" : "MISSED");
    std::printf("Send: from the acceptance to the page redrawn with page 1 holding the message: "
                "median %.2f ms, slowest %.2f ms; to the end of the scroll to it: median %.2f ms "
                "(%zu sends)\n",
                benchMeasure::median(figures.sends), largest(figures.sends),
                benchMeasure::median(figures.sendScrolls), figures.sends.size());
}

} // namespace

int main(int argc, char* argv[])
{
    benchMeasure::prepareApplication();
    QApplication app(argc, argv);
    benchMeasure::styleApplication(app);
    // "--pelorand-only": no Chromium (for profiling).
    const bool pelorandOnly = QCoreApplication::arguments().contains(u"--pelorand-only"_s);

    Environment env;
    env.forum = std::make_unique<PictureForum>(
        [](FakeForumServer& server, const ForumEndpoints& endpoints) {
            registerDemoData(server, endpoints.forumDomain);
            return true;
        });
    if (!env.forum->listening()) {
        std::fprintf(stderr, "the fake forum did not start\n");
        return 1;
    }
    env.endpoints = env.forum->endpoints();
    fillDemoMessages(env.state, env.endpoints.forumDomain);
    env.client = std::make_unique<AppHttpClient>(
        env.endpoints, std::vector<std::shared_ptr<RequestInterceptor>>());
    env.images = std::make_unique<ImageLoader>(env.endpoints);
    env.conversation =
        std::make_shared<ReadyConversation>(*env.client, env.state, demoLongConversationPuid);
    env.window = std::make_unique<QWidget>();
    env.window->resize(kWidth, kHeight);
    env.window->show();

    // "--sends-only" and "--older-only": the sends or the older pages alone (for profiling).
    const bool sendsOnly = QCoreApplication::arguments().contains(u"--sends-only"_s);
    const bool olderOnly = QCoreApplication::arguments().contains(u"--older-only"_s);

    Figures figures;
    if (olderOnly) {
        measureOlderPages(env, figures);
        report(figures);
        return 0;
    }
    if (!sendsOnly) {
        measureShowing(env, figures);
        measureFirstFrames(env, figures);
        measureOlderPages(env, figures);
    }
    if (!pelorandOnly && !sendsOnly) {
        // The web engine reads its switches once, when it starts: its pictures come from the
        // fake forum too.
        const QString proxy = WebLoginProfile::proxySwitches(env.endpoints);
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + ' ' + proxy.toLatin1();
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
        measureChromium(env, figures);
    }
    // Last: every send adds a message to the conversation.
    measureSends(env, figures);
    report(figures);
    env.window.reset();
    return 0;
}
