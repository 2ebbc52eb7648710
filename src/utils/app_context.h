#pragma once

#include "utils/change_notifier.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

// The typed container that hands long-lived objects to pages and view models. An entry is
// a value, a notifying value, an object created on first read, or a derived object that is
// created once and updated whenever one of its sources notifies.
class AppContext final : public QObject {
    Q_OBJECT

public:
    enum class Kind { Value, Notifying, Lazy, Derived };

    struct EntryInfo {
        QString name;
        Kind kind;
    };

    explicit AppContext(QObject* parent = nullptr);
    ~AppContext() override;

    // Publishes an object that someone else owns.
    template <typename T>
    void provideValue(T* object, const QString& name)
    {
        add(typeid(T), name, Kind::Value, share(object));
    }

    template <typename T>
    void provideNotifying(T* notifier, const QString& name)
    {
        static_assert(std::is_base_of_v<ChangeNotifier, T>);
        add(typeid(T), name, Kind::Notifying, share(notifier));
    }

    // Built at the first read; the container owns it and disposes notifiers with itself.
    template <typename T>
    void provideLazy(std::function<std::shared_ptr<T>(AppContext&)> create, const QString& name)
    {
        Entry entry = makeEntry(name, Kind::Lazy);
        entry.create = [create = std::move(create)](AppContext& context) {
            return std::static_pointer_cast<void>(create(context));
        };
        entry.dispose = disposer<T>();
        addEntry(typeid(T), std::move(entry));
    }

    // Built at the first read, then updated right away and whenever a source notifies.
    template <typename T>
    void provideDerived(std::function<std::shared_ptr<T>(AppContext&)> create,
                        std::function<void(T&, AppContext&)> update,
                        std::vector<std::function<ChangeNotifier*(AppContext&)>> sources,
                        const QString& name)
    {
        Entry entry = makeEntry(name, Kind::Derived);
        entry.create = [create = std::move(create)](AppContext& context) {
            return std::static_pointer_cast<void>(create(context));
        };
        entry.update = [update = std::move(update)](void* object, AppContext& context) {
            update(*static_cast<T*>(object), context);
        };
        entry.sources = std::move(sources);
        entry.dispose = disposer<T>();
        addEntry(typeid(T), std::move(entry));
    }

    template <typename T>
    T* tryRead()
    {
        return static_cast<T*>(resolve(typeid(T)));
    }

    // Throws std::logic_error when nothing of that type is published.
    template <typename T>
    T& read()
    {
        T* object = tryRead<T>();
        if (!object) {
            throw std::logic_error(std::string("Nothing provided for ") + typeid(T).name());
        }
        return *object;
    }

    // A source for derived entries: the notifier published under type T.
    template <typename T>
    static std::function<ChangeNotifier*(AppContext&)> source()
    {
        return [](AppContext& context) -> ChangeNotifier* { return &context.read<T>(); };
    }

    bool isCreated(const std::type_info& type) const;
    QList<EntryInfo> entries() const;

private:
    struct Entry {
        QString name;
        Kind kind = Kind::Value;
        std::shared_ptr<void> object;
        std::function<std::shared_ptr<void>(AppContext&)> create;
        std::function<void(void*, AppContext&)> update;
        std::vector<std::function<ChangeNotifier*(AppContext&)>> sources;
        std::function<void(void*)> dispose;
        int order = 0;
    };

    template <typename T>
    static std::shared_ptr<void> share(T* object)
    {
        return std::shared_ptr<void>(static_cast<void*>(object), [](void*) {});
    }

    template <typename T>
    static std::function<void(void*)> disposer()
    {
        if constexpr (std::is_base_of_v<ChangeNotifier, T>) {
            return [](void* object) { static_cast<T*>(object)->dispose(); };
        } else {
            return {};
        }
    }

    Entry makeEntry(const QString& name, Kind kind) const;
    void add(const std::type_info& type, const QString& name, Kind kind,
             std::shared_ptr<void> object);
    void addEntry(const std::type_info& type, Entry entry);
    void* resolve(const std::type_info& type);

    std::unordered_map<std::type_index, Entry> m_entries;
    std::vector<std::type_index> m_disposeOrder;
};
