#pragma once

#include "viewModels/list/paged_list_view_model_base.h"

#include <functional>

// Lets the paged list body draw a list view model that keeps its own pages and busy flag
// (the mention feeds, the conversation list): it mirrors the source's state on every change of
// the source and forwards refresh() and loadMore() to it.
//
// A load the source starts counts as a further page when it was asked for through loadMore(),
// else as one that replaces the rows. Its failure is the source's error text when the source
// keeps one, else (the source says it failed, or throws) a failure without a sentence. A failure
// stops the automatic next page until the next load; loadMore() asked for asks again. The source
// must outlive the adapter.
class NotifierPagedListAdapter final : public PagedListViewModelBase {
    Q_OBJECT

public:
    struct Source {
        ChangeNotifier* notifier = nullptr;
        std::function<qsizetype()> itemCount;
        std::function<bool()> isLoading;
        std::function<bool()> hasNextPage;
        // The sentence of the last failed load, when the source keeps one; may be empty.
        std::function<std::optional<QString>()> errorText;
        // The last load failed, also when its sentence is shown elsewhere; may be empty.
        std::function<bool()> failed;
        std::function<QCoro::Task<>()> refresh;
        std::function<QCoro::Task<>()> loadMore;
    };

    explicit NotifierPagedListAdapter(Source source, QObject* parent = nullptr);

    qsizetype itemCount() const override { return m_source.itemCount(); }
    QCoro::Task<> refresh() override;
    QCoro::Task<> loadMore() override;

private:
    void mirror();
    QCoro::Task<> run(bool furtherPage);

    Source m_source;
    // The next load the source starts was asked for through loadMore().
    bool m_moreRequested = false;
    bool m_furtherPage = false;
};
