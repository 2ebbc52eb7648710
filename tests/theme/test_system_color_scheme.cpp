#include "theme/system_color_scheme.h"

#include <QTest>

#ifdef PELORAND_HAS_DBUS
#include <QDBusVariant>
#endif

using Answer = std::optional<Brightness>;
Q_DECLARE_METATYPE(Answer)

class TestSystemColorScheme final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void portalValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<Answer>("expected");
        QTest::newRow("prefers dark") << QVariant(1u) << Answer(Brightness::dark);
        QTest::newRow("prefers light") << QVariant(2u) << Answer(Brightness::light);
        QTest::newRow("no preference") << QVariant(0u) << Answer();
        QTest::newRow("unknown number") << QVariant(7u) << Answer();
        QTest::newRow("text") << QVariant(QStringLiteral("1")) << Answer();
        QTest::newRow("nothing") << QVariant() << Answer();
#ifdef PELORAND_HAS_DBUS
        // Read wraps the value in variants.
        QTest::newRow("inside two variants")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u))))
            << Answer(Brightness::dark);
        QTest::newRow("variant of text")
            << QVariant::fromValue(QDBusVariant(QStringLiteral("dark"))) << Answer();
#endif
    }

    void portalValue()
    {
        QFETCH(QVariant, value);
        QTEST(brightnessFromPortalValue(value), "expected");
    }
};

QTEST_MAIN(TestSystemColorScheme)
#include "test_system_color_scheme.moc"
