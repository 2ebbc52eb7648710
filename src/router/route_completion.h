#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>

#include <memory>

// The result of one pushed page: set when the page is popped with a result, or empty when the
// page goes away any other way. Only the first completion counts.
class RouteCompletion final : public QObject {
    Q_OBJECT

public:
    bool isCompleted() const { return m_completed; }
    const QVariant& result() const { return m_result; }
    void complete(const QVariant& result = QVariant());

    static QCoro::Task<QVariant> wait(std::shared_ptr<RouteCompletion> completion);

Q_SIGNALS:
    void completed();

private:
    bool m_completed = false;
    QVariant m_result;
};
