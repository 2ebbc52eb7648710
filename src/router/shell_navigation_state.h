#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class PageStack;
class QStackedWidget;
class QWidget;
class Router;

// The shell's view of the router: which branch is shown and the view that shows it. Each
// branch keeps its own stack of pages while another one is shown.
class ShellNavigationState final : public QObject {
    Q_OBJECT

public:
    ShellNavigationState(Router& router, QList<PageStack*> branches, QObject* parent = nullptr);
    ~ShellNavigationState() override;

    int currentIndex() const { return m_currentIndex; }
    int branchCount() const { return int(m_branches.size()); }
    PageStack* branch(int index) const;
    // Shows the current branch; the shell places it where the branch belongs.
    QWidget* branchView() const;

    // A destination was selected: shows branch index, or takes the shown branch back to its
    // first page.
    void goBranch(int index);

Q_SIGNALS:
    void currentIndexChanged(int index);

private:
    friend class Router;
    void setCurrentIndex(int index);

    QPointer<Router> m_router;
    QList<QPointer<PageStack>> m_branches;
    QPointer<QStackedWidget> m_view;
    int m_currentIndex = 0;
};
