#include "pages/thread/thread_page_actions.h"

#include <QWidget>

ThreadPageActions::ThreadPageActions(AppContext& context, ThreadDetailViewModel& viewModel,
                                     QWidget* page)
    : QObject(page)
    , m_context(context)
    , m_viewModel(viewModel)
    , m_page(page)
{}

ThreadPageActions::~ThreadPageActions() = default;

void ThreadPageActions::handleReplyReportTap(const QString&) {}
