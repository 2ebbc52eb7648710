#include "theme/system_color_scheme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QTimer>

#ifdef PELORAND_HAS_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <QCoro/QCoroSignal>
#endif

#ifdef Q_OS_WIN
#include <QSettings>
#endif

namespace {

// Dark when the palette's window is darker than its text.
Brightness paletteBrightness()
{
    if (!QGuiApplication::instance()) {
        return Brightness::light;
    }
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() <
                   palette.color(QPalette::WindowText).lightness()
               ? Brightness::dark
               : Brightness::light;
}

#ifdef Q_OS_WIN

// "AppsUseLightTheme" in the user's personalisation settings; Qt reports a change of it as a
// theme change, after which it is read again.
class WindowsColorScheme final : public SystemColorScheme {
public:
    WindowsColorScheme()
        : m_brightness(read())
    {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            app->installEventFilter(this);
        }
    }

    Brightness brightness() const override { return m_brightness; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::ThemeChange ||
             event->type() == QEvent::ApplicationPaletteChange) &&
            !m_rereadPending) {
            // Every window gets the event; read once for all of them.
            m_rereadPending = true;
            QTimer::singleShot(0, this, [this] {
                m_rereadPending = false;
                const Brightness now = read();
                if (now != m_brightness) {
                    m_brightness = now;
                    Q_EMIT changed();
                }
            });
        }
        return SystemColorScheme::eventFilter(watched, event);
    }

private:
    static Brightness read()
    {
        const QSettings personalize(
            QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                           "Themes\\Personalize"),
            QSettings::NativeFormat);
        const QVariant value = personalize.value(QStringLiteral("AppsUseLightTheme"));
        if (!value.isValid()) {
            return Brightness::light;
        }
        return value.toInt() == 0 ? Brightness::dark : Brightness::light;
    }

    Brightness m_brightness;
    bool m_rereadPending = false;
};

#elif defined(PELORAND_HAS_DBUS)

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

// The XDG desktop portal's appearance setting, read once without blocking and then followed
// through its change signal. Until it answers, and where it states no preference, the
// palette's brightness at start stands.
class PortalColorScheme final : public SystemColorScheme {
    Q_OBJECT

public:
    PortalColorScheme()
        : m_fallback(paletteBrightness())
        , m_brightness(m_fallback)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            return;
        }
        bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"),
                    this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
        QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                           kPortalSettings, QStringLiteral("Read"));
        read << kAppearance << kColorScheme;
        m_reading = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
        connect(m_reading, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* call) {
                    const QDBusPendingReply<QVariant> reply = *call;
                    if (!reply.isError()) {
                        apply(brightnessFromPortalValue(reply.value()));
                    }
                    call->deleteLater();
                    m_reading = nullptr;
                    Q_EMIT answered();
                });
    }

    Brightness brightness() const override { return m_brightness; }

    QCoro::Task<> waitUntilKnown(std::chrono::milliseconds timeout) override
    {
        // Waits on this object: the answer's watcher is deleted once it has answered, and a
        // wait on the watcher would then never resume, neither on the answer nor on the
        // timeout, and the window would never be made.
        if (m_reading) {
            co_await qCoro(this, &PortalColorScheme::answered, timeout);
        }
    }

Q_SIGNALS:
    // The portal has answered the reading of the setting, or failed to.
    void answered();

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
    {
        if (group == kAppearance && key == kColorScheme) {
            apply(brightnessFromPortalValue(value.variant()));
        }
    }

private:
    void apply(std::optional<Brightness> stated)
    {
        const Brightness now = stated.value_or(m_fallback);
        if (now != m_brightness) {
            m_brightness = now;
            Q_EMIT changed();
        }
    }

    Brightness m_fallback;
    Brightness m_brightness;
    QPointer<QDBusPendingCallWatcher> m_reading;
};

#endif

// The palette's brightness at start, where nothing better can be asked.
class PaletteColorScheme final : public SystemColorScheme {
public:
    Brightness brightness() const override { return m_brightness; }

private:
    Brightness m_brightness = paletteBrightness();
};

} // namespace

QCoro::Task<> SystemColorScheme::waitUntilKnown(std::chrono::milliseconds)
{
    co_return;
}

std::unique_ptr<SystemColorScheme> SystemColorScheme::createPlatform()
{
#ifdef Q_OS_WIN
    return std::make_unique<WindowsColorScheme>();
#elif defined(PELORAND_HAS_DBUS)
    return std::make_unique<PortalColorScheme>();
#else
    return std::make_unique<PaletteColorScheme>();
#endif
}

ManualColorScheme::ManualColorScheme(Brightness brightness, QObject* parent)
    : SystemColorScheme(parent)
    , m_brightness(brightness)
{}

void ManualColorScheme::setBrightness(Brightness brightness)
{
    if (brightness != m_brightness) {
        m_brightness = brightness;
        Q_EMIT changed();
    }
}

std::optional<Brightness> brightnessFromPortalValue(const QVariant& value)
{
    QVariant inner = value;
#ifdef PELORAND_HAS_DBUS
    // Read answers the value inside one or two variants.
    for (int depth = 0; depth < 4 && inner.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth) {
        inner = qvariant_cast<QDBusVariant>(inner).variant();
    }
#endif
    if (inner.typeId() != QMetaType::UInt && inner.typeId() != QMetaType::Int) {
        return std::nullopt;
    }
    switch (inner.toInt()) {
    case 1:
        return Brightness::dark;
    case 2:
        return Brightness::light;
    default:
        return std::nullopt;
    }
}

#include "system_color_scheme.moc"
