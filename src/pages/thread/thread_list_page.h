#pragma once

#include "router/back_interceptor.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AppContext;
class CreateThreadButton;
class PinnedThreadShortcutsViewModel;
class SearchVeil;
class ThreadListViewModel;
class ThreadSearchResultsBody;
class ThreadSearchViewModel;
class TitleListPageBody;
class TopBar;
struct SingleResult;

// The home screen: the top bar, the board's thread list or, while a search is shown, the search
// results, a veil over the list while the search field is open, and the new-thread button.
// It owns the list's and the search's view models, forwards the user's search actions to the
// latter and draws its state into the top bar, the body, the veil and the button.
class ThreadListPage final : public QWidget, public BackInterceptor {
    Q_OBJECT

public:
    ThreadListPage(AppContext& context, QWidget* parent = nullptr);
    ~ThreadListPage() override;

    ThreadListViewModel& viewModel() const { return *m_model; }
    ThreadSearchViewModel& searchViewModel() const { return *m_search; }

    // While the search is engaged, back closes it and the page stays.
    bool interceptBack() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void openSearchResultDetail(const SingleResult& result);
    void openThread(const QString& tid);

    // Puts the views in line with the search state.
    void applySearchState();
    void showBody(bool searching);
    void placeOverlays();

    AppContext& m_context;
    std::unique_ptr<ThreadListViewModel> m_model;
    std::unique_ptr<ThreadSearchViewModel> m_search;
    std::unique_ptr<PinnedThreadShortcutsViewModel> m_pinned;
    TopBar* m_topBar;
    QWidget* m_bodyArea;
    QPointer<TitleListPageBody> m_listBody;
    QPointer<ThreadSearchResultsBody> m_searchBody;
    SearchVeil* m_veil;
    CreateThreadButton* m_createButton;
    // The search flags the views were last put in line with.
    bool m_shownExpanded = false;
    bool m_shownEngaged = false;
};
