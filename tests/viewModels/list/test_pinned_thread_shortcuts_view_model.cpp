/*
 * Checks a view model that opens, pins, replaces and unpins one thread shortcut kept in a store.
 * Each case builds preferences, store, context and model in that order and takes them down in
 * reverse, since each rests on the one before. Pinning and unpinning take a callback that answers
 * the model's questions, and results come back as signals and model state. Those actions are not
 * awaited here, so the cases poll with QTRY macros before they compare.
 */
#include "support/fake_answer_gate.h"
#include "support/task_runner.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/pinned_thread_shortcut_store.h"
#include "utils/app_context.h"
#include "viewModels/list/pinned_thread_shortcuts_view_model.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using Question = PinnedThreadShortcutsViewModel::Question;

namespace {

// The last message a view model asked to show; empty when none.
QString lastMessage(const QSignalSpy& spy)
{
    return spy.isEmpty() ? QString() : spy.last().at(0).toString();
}

} // namespace

class TestPinnedThreadShortcutsViewModel final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<InMemoryPreferencesStore> m_preferences;
    std::unique_ptr<PinnedThreadShortcutStore> m_store;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<PinnedThreadShortcutsViewModel> m_model;
    // The questions asked, and the answer each one gets.
    QList<Question> m_asked;
    // Refusal is the default, so a case that wants a question accepted has to say so.
    bool m_answer = false;

    PinnedThreadShortcutsViewModel::Confirmation confirmation()
    {
        // The answer is read when the question is asked, not when the callback is made, so a case
        // can change m_answer between calls. Without a co_await inside, the coroutine finishes in
        // one go.
        return [this](Question question) -> QCoro::Task<bool> {
            m_asked.append(question);
            co_return m_answer;
        };
    }

private Q_SLOTS:
    void init()
    {
        m_preferences = std::make_unique<InMemoryPreferencesStore>();
        m_store = std::make_unique<PinnedThreadShortcutStore>(*m_preferences);
        m_context = std::make_unique<AppContext>();
        // The context gets a raw pointer while m_store keeps ownership, so cleanup() drops the
        // context before the store. The value is provided before the model is built from that
        // context.
        m_context->provideValue<PinnedThreadShortcutStore>(m_store.get(), u"pinned"_s);
        m_model = std::make_unique<PinnedThreadShortcutsViewModel>(*m_context);
        m_asked.clear();
        m_answer = false;
    }

    void cleanup()
    {
        m_model.reset();
        m_context.reset();
        m_store.reset();
        m_preferences.reset();
    }

    void followsTheStore()
    {
        QSignalSpy changed(m_model.get(), &ChangeNotifier::changed);
        QVERIFY(!m_model->hasShortcut());
        // Added through the store, not the model, so the single change signal shows that the model
        // follows changes made elsewhere.
        runTask(m_store->add({u"42"_s, u"连载"_s}));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_model->currentShortcut(),
                 std::optional(PinnedThreadShortcut{u"42"_s, u"连载"_s}));
        // Spaces around the id are ignored in the lookup.
        QVERIFY(m_model->isPinned(u" 42 "_s));
        QVERIFY(!m_model->isPinned(u"43"_s));
    }

    void openCurrent()
    {
        QSignalSpy messages(m_model.get(), &PinnedThreadShortcutsViewModel::messageRequested);
        QSignalSpy opened(m_model.get(), &PinnedThreadShortcutsViewModel::openThreadRequested);
        m_model->openCurrent();
        QTRY_COMPARE(lastMessage(messages), u"当前无固定贴"_s);
        QCOMPARE(opened.size(), 0);

        runTask(m_store->add({u"42"_s, u"连载"_s}));
        m_model->openCurrent();
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first().at(0).toString(), u"42"_s);
        // Still the one message from the empty case: a successful open says nothing.
        QCOMPARE(messages.size(), 1);
    }

    void unpinCurrent()
    {
        QSignalSpy messages(m_model.get(), &PinnedThreadShortcutsViewModel::messageRequested);
        m_model->unpinCurrent(confirmation());
        QTRY_COMPARE(lastMessage(messages), u"当前无固定贴"_s);
        // With nothing pinned there is nothing to confirm, so the message comes without a
        // question.
        QVERIFY(m_asked.isEmpty());

        // The title goes into the question cleaned and isolated.
        runTask(m_store->add({u"42"_s, u"置顶的\u202e长篇\n连载"_s}));
        m_model->unpinCurrent(confirmation());
        QTRY_COMPARE(m_asked.size(), 1);
        // The stored title holds a right-to-left override and a line break. In the question the
        // override is gone, the break is a space, and U+2068 and U+2069 enclose the title so that
        // its direction cannot reorder the sentence around it.
        QCOMPARE(
            m_asked.first(),
            (Question{u"取消固定贴"_s, u"是否取消固定当前主贴“\u2068置顶的长篇 连载\u2069”？"_s,
                      u"取消"_s, u"确认"_s}));
        // Lets pending work run first, so that an unpin made in spite of the refusal would show in
        // the next checks.
        QCoreApplication::processEvents();
        QVERIFY(m_model->hasShortcut());
        QCOMPARE(messages.size(), 1);

        m_answer = true;
        m_model->unpinCurrent(confirmation());
        QTRY_VERIFY(!m_model->hasShortcut());
        QTRY_COMPARE(lastMessage(messages), u"已取消固定主贴"_s);
    }

    void togglePin_data()
    {
        // An empty "pinned" means that the case starts with no shortcut; an empty "expectedTid"
        // means that none is left at the end.
        QTest::addColumn<QString>("pinned");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("failWrites");
        QTest::addColumn<QString>("expectedTid");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("questions");
        QTest::newRow("nothing pinned")
            << QString() << false << false << u"7001"_s << u"已固定主贴"_s << 0;
        QTest::newRow("pinned already: unpinned without a question")
            << u"7001"_s << false << false << QString() << u"已取消固定"_s << 0;
        // Refusing the replacement is silent: the old shortcut stays and no message is expected.
        QTest::newRow("another pinned, kept")
            << u"6001"_s << false << false << u"6001"_s << QString() << 1;
        QTest::newRow("another pinned, replaced")
            << u"6001"_s << true << false << u"7001"_s << u"已替换固定主贴"_s << 1;
        // The failure is reported, yet the model still shows 7001 as the current shortcut.
        QTest::newRow("write fails")
            << QString() << false << true << u"7001"_s << u"固定失败，请稍后重试。"_s << 0;
    }

    void togglePin()
    {
        QFETCH(QString, pinned);
        QFETCH(bool, answer);
        QFETCH(bool, failWrites);
        QFETCH(QString, expectedTid);
        QFETCH(QString, message);
        QFETCH(int, questions);
        if (!pinned.isEmpty()) {
            runTask(m_store->add({pinned, u"旧的固定贴"_s}));
        }
        // Set after the earlier shortcut has been added, so that it affects the toggle's write and
        // not the preparation.
        m_preferences->setFailWrites(failWrites);
        m_answer = answer;
        QSignalSpy messages(m_model.get(), &PinnedThreadShortcutsViewModel::messageRequested);
        // The padded id and title must be trimmed: " 7001 " has to match a stored "7001" to unpin
        // it, and the title is later compared without its spaces.
        m_model->togglePin(u" 7001 "_s, u" 今晚的剧场 "_s, confirmation());
        QTRY_VERIFY(!m_model->isPinBusy());
        // Compared without polling, so the message has to be out by the time the busy state
        // clears.
        QCOMPARE(lastMessage(messages), message);
        // With no shortcut, value_or() yields a default one, whose empty tid matches the empty
        // expectation.
        QCOMPARE(m_model->currentShortcut().value_or(PinnedThreadShortcut()).tid, expectedTid);
        if (expectedTid == u"7001"_s) {
            QCOMPARE(m_model->currentShortcut()->title, u"今晚的剧场"_s);
        }
        QCOMPARE(m_asked.size(), questions);
        if (questions > 0) {
            QCOMPARE(
                m_asked.first(),
                (Question{u"替换固定贴"_s, u"当前已固定“旧的固定贴”，是否替换为“今晚的剧场”？"_s,
                          u"取消"_s, u"替换"_s}));
        }
    }

    void togglePinIgnoredWhileOneRuns()
    {
        // Another thread is pinned first because that is the case that asks a question, and the
        // question is where the toggle can be held.
        runTask(m_store->add({u"6001"_s, u"旧的固定贴"_s}));
        auto gate = std::make_shared<FakeAnswerGate>();
        int asked = 0;
        const PinnedThreadShortcutsViewModel::Confirmation held =
            [gate, &asked](Question) -> QCoro::Task<bool> {
            ++asked;
            // Checked before waiting: a signal emitted earlier would be missed, and the wait would
            // not end.
            if (!gate->isReleased()) {
                co_await qCoro(gate.get(), &FakeAnswerGate::released);
            }
            co_return true;
        };
        m_model->togglePin(u"7001"_s, u"新的"_s, held);
        // Once the question has been asked, the first toggle is suspended on the gate and the
        // second call truly overlaps it.
        QTRY_COMPARE(asked, 1);
        QVERIFY(m_model->isPinBusy());
        m_model->togglePin(u"7001"_s, u"新的"_s, held);
        QCoreApplication::processEvents();
        QCOMPARE(asked, 1);
        gate->release();
        QTRY_VERIFY(!m_model->isPinBusy());
        // Shows that the second toggle was dropped, not queued: run afterwards, it would have
        // found 7001 pinned and unpinned it.
        QVERIFY(m_model->isPinned(u"7001"_s));
    }

    void withoutAStoreNothingIsPinned()
    {
        AppContext empty;
        PinnedThreadShortcutsViewModel model(empty);
        QSignalSpy messages(&model, &PinnedThreadShortcutsViewModel::messageRequested);
        QVERIFY(!model.hasShortcut());
        model.togglePin(u"7001"_s, u"t"_s, confirmation());
        // Checked without polling: with no store, the toggle must not leave the model busy even
        // for a moment after the call.
        QVERIFY(!model.isPinBusy());
        QVERIFY(!model.isPinned(u"7001"_s));
        model.openCurrent();
        QTRY_COMPARE(lastMessage(messages), u"当前无固定贴"_s);
    }
};

QTEST_GUILESS_MAIN(TestPinnedThreadShortcutsViewModel)
#include "test_pinned_thread_shortcuts_view_model.moc"
