/*
 * Checks the container that hands out application objects by their type. Entries are registered as
 * ready objects, as builders that run on first read, or as derived objects that are updated when a
 * source notifies. The tests follow an entry from registration through its first read to the
 * disposal of the container, and count builds and updates on the way.
 */
#include "utils/app_context.h"

#include <QTest>

namespace {

// The value changes before listeners are called, so a listener that reads it during the call sees
// the new number.
class Counter final : public ChangeNotifier {
public:
    int value = 0;
    void bump()
    {
        ++value;
        notifyListeners();
    }
};

struct Service {
    int id = 0;
};

// A seen of -1 means no update has run yet, which a count of 0 could not show.
class Derived final : public ChangeNotifier {
public:
    int updates = 0;
    int seen = -1;
};

struct Interface {
    virtual ~Interface() = default;
};
struct Implementation final : Interface {};

} // namespace

class TestAppContext final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valuesAndInterfaces()
    {
        AppContext context;
        Service service{7};
        Implementation implementation;
        // These objects live on the stack, so the container may only point to them and must not
        // delete them.
        context.provideValue<Service>(&service, QStringLiteral("Service"));
        context.provideValue<Implementation>(&implementation, QStringLiteral("Implementation"));
        // The same object is registered under two types; a lookup goes by the registered type and
        // does not search base classes.
        context.provideValue<Interface>(&implementation, QStringLiteral("Interface"));
        QCOMPARE(context.read<Service>().id, 7);
        QCOMPARE(&context.read<Interface>(), static_cast<Interface*>(&implementation));
        // For a type without an entry, tryRead answers null while read throws.
        QVERIFY(context.tryRead<Counter>() == nullptr);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, context.read<Counter>());
        // A type can be registered once only, even with the same object and another name.
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 context.provideValue<Service>(&service, QStringLiteral("again")));
    }

    void lazyEntriesAreBuiltOnceOnFirstRead()
    {
        AppContext context;
        int built = 0;
        context.provideLazy<Service>(
            [&built](AppContext&) {
                ++built;
                return std::make_shared<Service>(Service{3});
            },
            QStringLiteral("Service"));
        // Asking whether an entry exists yet must not build it.
        QVERIFY(!context.isCreated(typeid(Service)));
        QCOMPARE(built, 0);
        QCOMPARE(context.read<Service>().id, 3);
        QCOMPARE(&context.read<Service>(), &context.read<Service>());
        QCOMPARE(built, 1);
    }

    void derivedEntriesFollowTheirSources()
    {
        Counter counter;
        // Held by pointer so that the container can be destroyed in mid-test while the counter
        // lives on.
        auto context = std::make_unique<AppContext>();
        context->provideNotifying<Counter>(&counter, QStringLiteral("Counter"));
        context->provideDerived<Derived>([](AppContext&) { return std::make_shared<Derived>(); },
                                         [](Derived& derived, AppContext& c) {
                                             ++derived.updates;
                                             derived.seen = c.read<Counter>().value;
                                         },
                                         {AppContext::source<Counter>()},
                                         QStringLiteral("Derived"));

        // The derived object has not been read yet, so this notification neither builds nor
        // updates it.
        counter.bump();
        QVERIFY(!context->isCreated(typeid(Derived)));
        Derived& derived = context->read<Derived>();
        // The first read builds the object and updates it once, so it already sees the 1 from the
        // earlier bump.
        QCOMPARE(derived.updates, 1);
        QCOMPARE(derived.seen, 1);
        // Once built, the object is updated by the notification itself, with no new read in
        // between: updates and seen both go to 2.
        counter.bump();
        QCOMPARE(derived.updates, 2);
        QCOMPARE(derived.seen, 2);
        QCOMPARE(&context->read<Derived>(), &derived);

        // Built objects are disposed with the container; the source outlives it.
        context.reset();
        // The counter must no longer call into the destroyed container, so its listener has to be
        // gone by now.
        counter.bump();
    }

    void entriesKeepTheirOrder()
    {
        AppContext context;
        Service service;
        Counter counter;
        context.provideValue<Service>(&service, QStringLiteral("first"));
        context.provideNotifying<Counter>(&counter, QStringLiteral("second"));
        context.provideLazy<Derived>([](AppContext&) { return std::make_shared<Derived>(); },
                                     QStringLiteral("third"));
        // The list follows the order of registration and includes the lazy entry, though it has
        // not been read.
        const auto entries = context.entries();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(0).name, QStringLiteral("first"));
        QCOMPARE(entries.at(1).kind, AppContext::Kind::Notifying);
        QCOMPARE(entries.at(2).name, QStringLiteral("third"));
    }
};

QTEST_GUILESS_MAIN(TestAppContext)
#include "test_app_context.moc"
