/*
 * Keeps the shell's branch stacks in one stacked widget and records which index is current. A
 * selection leaves through goBranch() for the router, and the router, as a friend, calls
 * setCurrentIndex() to switch the view and announce the change.
 */
#include "router/shell_navigation_state.h"

#include "router/page_stack.h"
#include "router/router.h"

#include <QStackedWidget>

ShellNavigationState::ShellNavigationState(Router& router, QList<PageStack*> branches,
                                           QObject* parent)
    : QObject(parent)
    , m_router(&router)
{
    auto* view = new QStackedWidget;
    view->setObjectName(QStringLiteral("shell-branch-view"));
    for (PageStack* branch : branches) {
        view->addWidget(branch);
        m_branches.append(branch);
    }
    m_view = view;
}

ShellNavigationState::~ShellNavigationState()
{
    // Until a shell takes it in, the view belongs to nobody else.
    if (m_view && !m_view->parent()) {
        delete m_view;
    }
}

PageStack* ShellNavigationState::branch(int index) const
{
    return index >= 0 && index < m_branches.size() ? m_branches.at(index).data() : nullptr;
}

QWidget* ShellNavigationState::branchView() const
{
    return m_view;
}

void ShellNavigationState::goBranch(int index)
{
    if (m_router) {
        m_router->goBranch(index);
    }
}

void ShellNavigationState::setCurrentIndex(int index)
{
    if (m_view) {
        m_view->setCurrentIndex(index);
    }
    // The view has already been set, so a repeated index still reaches it and only the signal is
    // held back. Setting 0 first emits nothing, as the index starts at 0.
    if (index == m_currentIndex) {
        return;
    }
    m_currentIndex = index;
    Q_EMIT currentIndexChanged(index);
}
