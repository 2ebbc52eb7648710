#include "services/mention/mention_reply_service.h"
#include "support/fake_message_routes.h"
#include "support/signed_in_forum.h"
#include "support/try_hang_guard.h"
#include "utils/detach.h"
#include "viewModels/message/mention_reply_view_model.h"
#include "viewModels/message/notifier_paged_list_adapter.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/lazy_card_column.h"
#include "widgets/common/paged_list_body.h"
#include "widgets/common/state_panel.h"
#include "widgets/mention/mention_list_section.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestMentionListSection final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<SignedInForum> m_signedIn;
    std::shared_ptr<FakeMessageState> m_state;
    std::unique_ptr<MentionReplyService> m_service;
    std::unique_ptr<MentionReplyViewModel> m_model;
    std::unique_ptr<NotifierPagedListAdapter> m_list;

    // Ids start at 100 times the page's position, so the third page holds 300, 301 and so on. A
    // page of more than 100 items would run into the ids of the next. The first newCount items go
    // to the new group and the rest to the history.
    void addPage(int newCount, int oldCount)
    {
        FakeMessageState::FeedPage page;
        const int number = int(m_state->replyPages.size());
        page.cursor = number == 0 ? QString() : u"cursor-%1"_s.arg(number);
        for (int i = 0; i < newCount + oldCount; ++i) {
            const qint64 id = 100 * (number + 1) + i;
            auto item = fakeMentionReplyItem(id, 7, id, u"回复"_s);
            (i < newCount ? page.newList : page.hisList).append(item);
        }
        m_state->replyPages.append(page);
    }

    // A section whose cards are 60 high, in a window of the given height.
    std::unique_ptr<MentionListSection> section(int height)
    {
        // These callbacks read m_model at each call, so the view must not outlive it. The tests
        // keep the view in a local, which is destroyed before cleanup() runs.
        MentionListSection::Items items{
            [this] { return m_model->newList().size(); },
            [this] { return m_model->oldList().size(); },
            [](bool isNew, qsizetype index) {
                return u"card-%1-%2"_s.arg(isNew ? u"new"_s : u"old"_s).arg(index);
            },
            [](bool, qsizetype, QWidget* parent) {
                // The card gets no object name here. rowKeys() still finds the keys from above, so
                // the section names the cards itself.
                auto* card = new QWidget(parent);
                card->setFixedHeight(60);
                return card;
            }};
        auto view = std::make_unique<MentionListSection>(*m_list, items);
        view->resize(400, height);
        view->show();
        // Started after the view has its size and is shown, so the first page arrives in a list
        // whose height is already set.
        detach(m_model->init(), view.get(), u"load the first page"_s);
        return view;
    }

    QStringList rowKeys(MentionListSection& view) const
    {
        QStringList keys;
        // Group dividers are among these cards, so their names appear in the result too.
        for (QWidget* card : view.body()->cards()) {
            keys.append(card->objectName());
        }
        return keys;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_signedIn = std::make_unique<SignedInForum>(m_forum);
        m_state = registerFakeMessageRoutes(m_forum.server(), m_forum.endpoints());
        m_service = std::make_unique<MentionReplyService>(m_forum.client());
        m_model = std::make_unique<MentionReplyViewModel>(*m_service);
        m_list = std::make_unique<NotifierPagedListAdapter>(NotifierPagedListAdapter::Source{
            .notifier = m_model.get(),
            .itemCount =
                [this] {
                    // Counts the group headers as rows along with the cards.
                    return MentionListSection::rowCount(m_model->newList().size(),
                                                        m_model->oldList().size());
                },
            .isLoading = [this] { return m_model->isLoading(); },
            .hasNextPage = [this] { return m_model->hasNextPage(); },
            .refresh = [this] { return m_model->init(); },
            .loadMore = [this] { return m_model->loadMore(); }});
    }

    void cleanup()
    {
        // Requests are ended while the objects that started them still exist. Then the list goes
        // before the model its callbacks use, and the model before the service it was built on.
        FakeForumFixture::endRequests(m_forum.client());
        m_list.reset();
        m_model.reset();
        m_service.reset();
        m_forum.reset();
        m_signedIn.reset();
    }

    void shortPagesPullTheNextOnesUntilTheFeedEnds()
    {
        addPage(1, 1);
        addPage(0, 2);
        addPage(0, 2);
        // All 6 cards take 360 of the 900 pixels, so the list never fills and keeps pulling
        // without any scrolling.
        auto view = section(900);
        QVERIFY(QTest::qWaitFor([&] { return m_model->loadCount() == 3 && !m_model->isLoading(); },
                                kTryHangGuardMs));
        // 1 new and 5 old cards, plus one header for each of the two groups.
        QTRY_COMPARE(view->body()->rowCount(), 2 + 6);
        QVERIFY(!m_model->hasNextPage());
    }

    void aTallListStopsPulling()
    {
        // 30 cards of 60 make 1800 pixels in a window of 300, so the first page is more than
        // enough.
        addPage(0, 30);
        addPage(0, 30);
        auto view = section(300);
        QVERIFY(QTest::qWaitFor([&] { return m_model->loadCount() >= 1 && !m_model->isLoading(); },
                                kTryHangGuardMs));
        // An unwanted second load would start on its own, so it gets some time to show up before
        // the count is checked.
        QTest::qWait(50);
        QCOMPARE(m_model->loadCount(), 1);
        QVERIFY(m_model->hasNextPage());
    }

    void groupsAndTheirHeaders_data()
    {
        QTest::addColumn<int>("fresh");
        QTest::addColumn<int>("old");
        QTest::addColumn<QStringList>("firstKeys");
        // A header appears only above a group that has cards: one card in each group gives four
        // rows, and an empty new group leaves no divider behind.
        QTest::newRow("both") << 1 << 1
                              << QStringList{u"mention-divider-new"_s, u"card-new-0"_s,
                                             u"mention-divider-history"_s, u"card-old-0"_s};
        QTest::newRow("history only")
            << 0 << 2
            << QStringList{u"mention-divider-history"_s, u"card-old-0"_s, u"card-old-1"_s};
        QTest::newRow("none") << 0 << 0 << QStringList{};
    }

    void groupsAndTheirHeaders()
    {
        QFETCH(int, fresh);
        QFETCH(int, old);
        QFETCH(QStringList, firstKeys);
        addPage(fresh, old);
        auto view = section(600);
        QVERIFY(QTest::qWaitFor([&] { return m_model->loadCount() == 1; }, kTryHangGuardMs));
        QTRY_COMPARE(rowKeys(*view), firstKeys);
        // The empty panel shows exactly when there are no rows at all, so a history without new
        // mentions must not bring it up.
        QCOMPARE(view->body()->emptyPanel()->isVisible(), firstKeys.isEmpty());
        if (firstKeys.isEmpty()) {
            QCOMPARE(view->body()->emptyPanel()->titleLabel()->text(), u"暂无消息"_s);
        }
    }
};

QTEST_MAIN(TestMentionListSection)
#include "test_mention_list_section.moc"
