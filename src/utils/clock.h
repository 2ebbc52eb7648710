#pragma once

#include <QDateTime>

// The source of the current time; tests replace it with a clock they move by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }

    // The wall clock, shared by everything that does not get another clock.
    static const Clock& system();
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
