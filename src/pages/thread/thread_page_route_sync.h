#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class ThreadDetailViewModel;
class QWidget;

// Keeps the router's location in step with the page, the author filter and the thread of the
// view model. The location is replaced in place (the route keeps the page and its view model),
// never while another page of the thread (the reply composer, the gallery) is on top, and it
// never carries the target reply: that is taken once, at the first build.
class ThreadPageRouteSync final : public QObject {
    Q_OBJECT

public:
    ThreadPageRouteSync(QWidget* page, const ThreadDetailViewModel& viewModel);

    // The location for the view model's values now; none for values no location can hold.
    static std::optional<QString> locationFor(const ThreadDetailViewModel& viewModel);

    // Computes the location; when it changed, replaces the router's one after the frame.
    void sync();
    const std::optional<QString>& lastSyncedLocation() const { return m_lastSynced; }

private:
    void replaceIfNeeded();

    QPointer<QWidget> m_page;
    const ThreadDetailViewModel& m_viewModel;
    std::optional<QString> m_lastSynced;
};
