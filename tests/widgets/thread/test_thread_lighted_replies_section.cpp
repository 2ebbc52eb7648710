#include "utils/app_context.h"
#include "widgets/common/lazy_card_column.h"
#include "widgets/thread/reply_floor.h"
#include "widgets/thread/thread_lighted_replies_section.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

ThreadLightedRepliesConfig configOf(int replies)
{
    ThreadLightedRepliesConfig config;
    for (int i = 0; i < replies; ++i) {
        SingleReplyFloor reply;
        reply.pid = u"70"_s + QString::number(i);
        reply.count = 9;
        reply.content = u"<p>亮了的回复 "_s + QString::number(i) + u"</p>"_s;
        reply.meta.author.puname = u"观众"_s;
        reply.meta.author.puid = u"1000"_s + QString::number(i);
        config.replies.append(reply);
    }
    return config;
}

} // namespace

class TestThreadLightedRepliesSection final : public QObject {
    Q_OBJECT

    AppContext m_context;
    std::unique_ptr<QScrollArea> m_area;
    ThreadLightedRepliesSection* m_section = nullptr;

    // The section under a block as high as given (a long main post) in a scroll area 400
    // pixels high, laid out but not yet painted.
    void showUnder(int above, int replies)
    {
        m_area = std::make_unique<QScrollArea>();
        m_area->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        auto* block = new QWidget(content);
        block->setFixedHeight(above);
        column->addWidget(block);
        m_section =
            new ThreadLightedRepliesSection(m_context, configOf(replies), m_area.get(), content);
        column->addWidget(m_section);
        column->addStretch();
        m_area->setWidget(content);
        m_area->resize(600, 400);
        m_area->show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

private Q_SLOTS:
    void cleanup() { m_area.reset(); }

    // A thread opens without building the lighted replies below the fold; they are made as
    // the reader scrolls to them.
    void cardsBelowTheFoldWaitUntilTheyComeNear()
    {
        showUnder(3000, 3);
        QCOMPARE(m_section->cardColumn()->count(), 3);
        QVERIFY(m_section->cardColumn()->cards().isEmpty());
        QVERIFY(!m_section->floorFor(u"700"_s));

        m_area->verticalScrollBar()->setValue(m_section->y());
        ReplyFloor* first = m_section->floorFor(u"700"_s);
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QCOMPARE(first->config().reply.pid, u"700"_s);
    }

    // In sight, the cards are there for the first paint, and a new configuration of the same
    // replies keeps them.
    void cardsInSightAreMadeAtOnceAndKept()
    {
        showUnder(0, 2);
        ReplyFloor* first = m_section->floorFor(u"700"_s);
        QVERIFY(first);
        QVERIFY(first->isVisible());

        ThreadLightedRepliesConfig config = configOf(2);
        config.lightedPids = {u"700"_s};
        m_section->setConfig(config);
        QCOMPARE(m_section->floorFor(u"700"_s), first);
        QVERIFY(first->config().isLighted);
    }
};

QTEST_MAIN(TestThreadLightedRepliesSection)
#include "test_thread_lighted_replies_section.moc"
