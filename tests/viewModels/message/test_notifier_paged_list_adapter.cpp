#include "support/task_runner.h"
#include "viewModels/message/notifier_paged_list_adapter.h"

#include <QTest>

namespace {

// A list that keeps its own pages, answering each load as told.
class ScriptedList final : public ChangeNotifier {
public:
    qsizetype rows = 20;
    bool loading = false;
    bool failedLast = false;
    int loadsMore = 0;

    QCoro::Task<> loadMore()
    {
        ++loadsMore;
        loading = true;
        notifyListeners();
        loading = false;
        // Rows stay; the failure's sentence shows above them, not in the list.
        failedLast = true;
        notifyListeners();
        co_return;
    }
};

} // namespace

class TestNotifierPagedListAdapter final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A further page that fails while rows show stops the automatic next page, so a failing
    // forum is not asked again and again; a page asked for asks again.
    void aFailedFurtherPageStopsTheAutomaticNextPage()
    {
        ScriptedList list;
        NotifierPagedListAdapter adapter(
            {&list, [&list] { return list.rows; }, [&list] { return list.loading; },
             [] { return true; }, [] { return std::optional<QString>(); },
             [&list] { return list.failedLast; }, []() -> QCoro::Task<> { co_return; },
             [&list] { return list.loadMore(); }});
        QVERIFY(adapter.canLoadMore());
        runTask(adapter.loadMore());
        QCOMPARE(list.loadsMore, 1);
        QVERIFY(adapter.lastLoadFailed());
        QVERIFY(!adapter.canLoadMore());
        adapter.fillViewport();
        QCoreApplication::processEvents();
        QCOMPARE(list.loadsMore, 1);

        runTask(adapter.loadMore());
        QCOMPARE(list.loadsMore, 2);
    }
};

QTEST_GUILESS_MAIN(TestNotifierPagedListAdapter)
#include "test_notifier_paged_list_adapter.moc"
