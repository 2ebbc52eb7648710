#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class AppContext;
class QWidget;
class ThreadDetailViewModel;

// The thread's own actions on the thread page (favourite with its status probe, recommend and
// its probe, dislike, reports of the main post and of a reply, copy link, edit) with their
// optimistic states. The page reads the states for its bottom bar and announces changes with
// changed(); outcomes are shown in floating snack bars over the page.
class ThreadPageActions final : public QObject {
    Q_OBJECT

public:
    ThreadPageActions(AppContext& context, ThreadDetailViewModel& viewModel, QWidget* page);
    ~ThreadPageActions() override;

    // A reply's "举报": the reason sheet, then the report of that reply.
    void handleReplyReportTap(const QString& pid);

Q_SIGNALS:
    // A state shown by the bottom bar changed.
    void changed();

private:
    AppContext& m_context;
    ThreadDetailViewModel& m_viewModel;
    QPointer<QWidget> m_page;
};
