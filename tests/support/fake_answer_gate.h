#pragma once

#include <QObject>

// Holds answers of the fake forum until the test releases them, so that the test, not a
// timer, decides which answer arrives first. Hand it to FakeHttpResponse::holdUntil.
class FakeAnswerGate final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Sends every held answer; answers held by this gate later go out at once.
    void release()
    {
        if (!m_released) {
            m_released = true;
            Q_EMIT released();
        }
    }
    bool isReleased() const { return m_released; }

Q_SIGNALS:
    void released();

private:
    bool m_released = false;
};
