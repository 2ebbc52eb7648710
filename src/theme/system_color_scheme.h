#pragma once

#include "theme/color/brightness.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>

#include <chrono>
#include <memory>
#include <optional>

// Whether the desktop asks for light or dark, followed while the program runs. The theme mode
// "system" reads it; tests hand in their own.
class SystemColorScheme : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual Brightness brightness() const = 0;
    // Completes once the desktop has answered, or after the timeout; at once where the answer
    // needs no waiting.
    virtual QCoro::Task<> waitUntilKnown(std::chrono::milliseconds timeout);

    // The platform's: the personalisation setting on Windows, the desktop portal's
    // colour-scheme setting on Linux, else the brightness of the palette at start.
    static std::unique_ptr<SystemColorScheme> createPlatform();

Q_SIGNALS:
    void changed();
};

// A brightness that changes only when told to (tests).
class ManualColorScheme final : public SystemColorScheme {
    Q_OBJECT

public:
    explicit ManualColorScheme(Brightness brightness = Brightness::light,
                               QObject* parent = nullptr);

    Brightness brightness() const override { return m_brightness; }
    void setBrightness(Brightness brightness);

private:
    Brightness m_brightness;
};

// The desktop portal's "color-scheme" value (1 dark, 2 light, 0 no preference), possibly inside
// nested variants; absent when the desktop states no preference or the value is malformed.
std::optional<Brightness> brightnessFromPortalValue(const QVariant& value);
