#include "support/held_page_source.h"
#include "support/task_runner.h"
#include "utils/detach.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Paging = PagedListViewModelBase::Paging;

// A list showing the first page: two rows and a further page.
std::unique_ptr<HeldPageList> firstPageShown(Paging paging = Paging::append)
{
    auto list = std::make_unique<HeldPageList>(paging);
    detach(list->reload(), nullptr, u"load a list"_s);
    list->answerLast();
    return list;
}

} // namespace

class TestPagedListViewModel final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only the newest load applies its answer; an overtaken, reset or disposed one changes
    // nothing and its failure goes nowhere.
    void lateAnswersAreDropped_data()
    {
        QTest::addColumn<QString>("overtaker");
        QTest::addColumn<bool>("olderFails");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("newer load") << u"reload"_s << false << QStringList{u"1.0"_s, u"1.1"_s};
        QTest::newRow("newer load, older fails")
            << u"reload"_s << true << QStringList{u"1.0"_s, u"1.1"_s};
        QTest::newRow("reset") << u"reset"_s << false << QStringList{};
        QTest::newRow("reset, older fails") << u"reset"_s << true << QStringList{};
        QTest::newRow("dispose") << u"dispose"_s << false << QStringList{};
    }
    void lateAnswersAreDropped()
    {
        QFETCH(QString, overtaker);
        QFETCH(bool, olderFails);
        QFETCH(QStringList, rows);
        HeldPageList list;
        list.sentence.reset(); // a failure that counted would reach the caller
        QCoro::Task<> older = list.reload();
        QVERIFY(list.isLoading());
        if (overtaker == u"reload"_s) {
            detach(list.reload(), nullptr, u"load a list"_s);
            list.answer(1);
        } else if (overtaker == u"reset"_s) {
            list.reset();
        } else {
            list.dispose();
        }
        QVERIFY(!list.isCurrentLoad(list.calls.at(0)->request.generation));
        QSignalSpy changes(&list, &ChangeNotifier::changed);

        if (olderFails) {
            list.fail(0);
        } else {
            list.answer(0, 5);
        }
        QVERIFY(older.isReady());
        runTask(std::move(older)); // never throws
        QCOMPARE(changes.size(), 0);
        QCOMPARE(list.items(), rows);
        QVERIFY(!list.lastLoadFailed());
        QVERIFY(list.isDisposed() || !list.isLoading());
    }

    void answerAfterDestructionIsDropped()
    {
        auto list = std::make_unique<HeldPageList>();
        detach(list->reload(), nullptr, u"load a list"_s);
        const auto call = list->calls.at(0);
        list.reset();
        HeldPageList::resume(*call); // must not touch the destroyed list
    }

    void loadMoreAppendsUntilTheEnd()
    {
        auto list = firstPageShown();
        QSignalSpy changes(list.get(), &ChangeNotifier::changed);
        QCoro::Task<> more = list->loadMore();
        QVERIFY(list->isLoadingMore());
        QVERIFY(!list->isLoading());
        QCOMPARE(changes.size(), 1);
        runTask(list->loadMore()); // one load at a time
        QCoro::Task<> waiting = list->refresh();
        QVERIFY(!waiting.isReady()); // a refresh waits for it and sends nothing
        QCOMPARE(list->asked(), (QStringList{u"1"_s, u"+2"_s}));

        list->answerLast();
        QVERIFY(more.isReady());
        QVERIFY(waiting.isReady());
        QCOMPARE(list->items(), (QStringList{u"1.0"_s, u"1.1"_s, u"2.0"_s, u"2.1"_s}));
        QCOMPARE(list->currentPage(), 2);
        QCOMPARE(changes.size(), 2);

        detach(list->loadMore(), nullptr, u"load more"_s);
        list->answerLast(1, true);
        QCOMPARE(list->itemCount(), 5);
        QVERIFY(!list->hasNextPage());
        runTask(list->loadMore()); // the end: nothing
        QCOMPARE(list->asked(), (QStringList{u"1"_s, u"+2"_s, u"+3"_s}));

        // A refresh starts again from the first page; the rows stay until it answers.
        detach(list->refresh(), nullptr, u"refresh"_s);
        QCOMPARE(list->asked().last(), u"1"_s);
        QCOMPARE(list->itemCount(), 5);
        list->answerLast();
        QCOMPARE(list->items(), (QStringList{u"1.0"_s, u"1.1"_s}));
        QVERIFY(list->hasNextPage());
    }

    // A failure keeps the rows and becomes the list's sentence, or without one goes to the
    // caller; the retry asks for the same page and clears it.
    void failures_data()
    {
        QTest::addColumn<bool>("furtherPage");
        QTest::addColumn<bool>("withSentence");
        QTest::newRow("first page") << false << true;
        QTest::newRow("further page") << true << true;
        QTest::newRow("first page, no sentence") << false << false;
        QTest::newRow("further page, no sentence") << true << false;
    }
    void failures()
    {
        QFETCH(bool, furtherPage);
        QFETCH(bool, withSentence);
        auto list = firstPageShown();
        if (!withSentence) {
            list->sentence.reset();
        }
        QSignalSpy changes(list.get(), &ChangeNotifier::changed);
        QCoro::Task<> load = furtherPage ? list->loadMore() : list->refresh();
        list->failLast();
        QVERIFY(load.isReady());
        if (withSentence) {
            runTask(std::move(load));
        } else {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(std::move(load)));
        }
        QCOMPARE(changes.size(), 2);
        QCOMPARE(list->items(), (QStringList{u"1.0"_s, u"1.1"_s}));
        QVERIFY(list->lastLoadFailed());
        QVERIFY(!list->isBusy());
        const std::optional<QString> sentence =
            withSentence ? std::optional(u"加载失败，请稍后重试。"_s) : std::nullopt;
        QCOMPARE(furtherPage ? list->loadMoreError() : list->error(), sentence);
        QVERIFY(!(furtherPage ? list->error() : list->loadMoreError()));
        QVERIFY(list->hasNextPage());

        detach(furtherPage ? list->loadMore() : list->refresh(), nullptr, u"retry"_s);
        QCOMPARE(list->asked().last(), list->asked().at(list->asked().size() - 2));
        QVERIFY(!list->lastLoadFailed());
        QVERIFY(!list->error() && !list->loadMoreError());
        list->answerLast();
        QCOMPARE(list->itemCount(), furtherPage ? 4 : 2);
    }

    // The body reports a viewport that its rows do not fill: the next page comes, once until it
    // has arrived, and no more at the end of the list, after a failure or on a paginated list.
    void fillViewport_data()
    {
        QTest::addColumn<Paging>("paging");
        QTest::addColumn<QString>("secondPage");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("until the end")
            << Paging::append << u"last"_s << QStringList{u"1"_s, u"+2"_s, u"+3"_s};
        QTest::newRow("until the end, a page at a time")
            << Paging::append << u"more"_s << QStringList{u"1"_s, u"+2"_s, u"+3"_s, u"+4"_s};
        QTest::newRow("stops after a failure")
            << Paging::append << u"fails"_s << QStringList{u"1"_s, u"+2"_s};
        QTest::newRow("paginated list") << Paging::pages << u"-"_s << QStringList{u"1"_s};
    }
    void fillViewport()
    {
        QFETCH(Paging, paging);
        QFETCH(QString, secondPage);
        QFETCH(QStringList, asked);
        auto list = firstPageShown(paging);
        list->fillViewport();
        list->fillViewport(); // while it loads: nothing more
        if (paging == Paging::append) {
            QCOMPARE(list->asked(), (QStringList{u"1"_s, u"+2"_s}));
            if (secondPage == u"fails"_s) {
                list->failLast();
            } else {
                list->answerLast();
                list->fillViewport();
                list->answerLast(1, secondPage == u"last"_s);
                if (secondPage == u"more"_s) {
                    list->fillViewport();
                    list->answerLast(1, true);
                }
            }
        }
        list->fillViewport();
        QCOMPARE(list->asked(), asked);
        QVERIFY(!list->isBusy());
        if (secondPage == u"fails"_s) {
            // Only the reader's retry asks again.
            detach(list->loadMore(), nullptr, u"retry"_s);
            QCOMPARE(list->asked().last(), u"+2"_s);
            list->answerLast();
        }
    }

    // A paginated list shows another page at once and goes back when it fails; a reload stays
    // on the page asked for.
    void pagesGoBackOnlyAfterAFailedPageChange()
    {
        auto list = firstPageShown(Paging::pages);
        list->sentence.reset();
        QCoro::Task<> paging = list->goToPage(3);
        QCOMPARE(list->currentPage(), 3);
        runTask(list->goToPage(4)); // refused while it loads
        runTask(list->loadMore());  // a paginated list appends nothing
        QCOMPARE(list->asked(), (QStringList{u"1"_s, u"3"_s}));
        list->failLast();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(std::move(paging)));
        QCOMPARE(list->currentPage(), 1);
        QCOMPARE(list->items(), (QStringList{u"1.0"_s, u"1.1"_s}));

        runTask(list->goToPage(1)); // the page shown
        QCoro::Task<> reload = list->reload(4);
        QCOMPARE(list->currentPage(), 4);
        list->failLast();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(std::move(reload)));
        QCOMPARE(list->currentPage(), 4);

        detach(list->refresh(), nullptr, u"refresh"_s); // the page shown again
        list->answerLast(3);
        QCOMPARE(list->asked(), (QStringList{u"1"_s, u"3"_s, u"4"_s, u"4"_s}));
        QCOMPARE(list->items(), (QStringList{u"4.0"_s, u"4.1"_s, u"4.2"_s}));
    }
};

QTEST_GUILESS_MAIN(TestPagedListViewModel)
#include "test_paged_list_view_model.moc"
