#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AppContext;
class ImageLoader;
class PageScaffold;
class QStackedLayout;
class StatePanel;
class ThreadDetailViewModel;
class ThreadPageBody;
class ThreadPageRouteSync;

// The screen of one thread, page by page. It owns the thread's view model, created from the
// route's values and loading at once, and shows a spinner screen until the first page is there,
// an error screen with "重试" when that fails, and the page body otherwise. It keeps the route's
// location in step with the page and filter, brings the target reply into view once, and closes
// itself with the view model's message for a thread of another board.
class ThreadPage final : public QWidget {
    Q_OBJECT

public:
    // Throws std::invalid_argument when both author filters are given.
    ThreadPage(AppContext& context, QString tid, int page, std::optional<QString> targetPid,
               std::optional<QString> onlyEuid, std::optional<QString> onlyPuid,
               QWidget* parent = nullptr);
    ~ThreadPage() override;

    const QString& tid() const { return m_tid; }
    // The page the route opened.
    int page() const { return m_page; }
    const std::optional<QString>& targetPid() const { return m_targetPid; }
    const std::optional<QString>& onlyEuid() const { return m_onlyEuid; }
    const std::optional<QString>& onlyPuid() const { return m_onlyPuid; }

    ThreadDetailViewModel& viewModel() const { return *m_viewModel; }
    ThreadPageBody* body() const { return m_body; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The image loader's memory cache holds a few screenfuls of this window.
    void fitImageCacheToWindow();
    void onViewModelChanged();
    void handleBack();
    void showBlockedMessage(const QString& message);
    void showFeedback(bool failed);

    AppContext& m_context;
    QString m_tid;
    int m_page;
    std::optional<QString> m_targetPid;
    std::optional<QString> m_onlyEuid;
    std::optional<QString> m_onlyPuid;
    std::unique_ptr<ThreadDetailViewModel> m_viewModel;
    QStackedLayout* m_stack;
    PageScaffold* m_feedback;
    StatePanel* m_state;
    QWidget* m_blank;
    ThreadPageBody* m_body;
    ThreadPageRouteSync* m_routeSync;
    QPointer<ImageLoader> m_images;
};
