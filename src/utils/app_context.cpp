/*
 * Maps each C++ type to one entry and builds lazy and derived objects when resolve() first meets
 * them. Ready objects come in through add(), the others with their create function; both paths end
 * in addEntry(), which refuses a type it already holds. Built types are noted in m_disposeOrder,
 * which the destructor walks backwards.
 */
#include "utils/app_context.h"

#include <algorithm>

AppContext::AppContext(QObject* parent)
    : QObject(parent)
{}

AppContext::~AppContext()
{
    // Objects built here go in reverse order of creation.
    for (auto it = m_disposeOrder.rbegin(); it != m_disposeOrder.rend(); ++it) {
        Entry& entry = m_entries.at(*it);
        if (entry.dispose && entry.object) {
            entry.dispose(entry.object.get());
        }
        entry.object.reset();
    }
}

AppContext::Entry AppContext::makeEntry(const QString& name, Kind kind) const
{
    Entry entry;
    entry.name = name;
    entry.kind = kind;
    entry.order = int(m_entries.size());
    return entry;
}

void AppContext::add(const std::type_info& type, const QString& name, Kind kind,
                     std::shared_ptr<void> object)
{
    Entry entry = makeEntry(name, kind);
    entry.object = std::move(object);
    addEntry(type, std::move(entry));
}

void AppContext::addEntry(const std::type_info& type, Entry entry)
{
    if (m_entries.contains(type)) {
        throw std::logic_error(std::string("Provided twice: ") + type.name());
    }
    m_entries.emplace(type, std::move(entry));
}

void* AppContext::resolve(const std::type_info& type)
{
    const auto it = m_entries.find(type);
    if (it == m_entries.end()) {
        return nullptr;
    }
    Entry& entry = it->second;
    if (!entry.object && entry.create) {
        entry.object = entry.create(*this);
        // Noted only after create() returns, so objects first built inside create() are noted
        // earlier and are released after this one.
        m_disposeOrder.push_back(type);
        if (entry.update) {
            void* object = entry.object.get();
            // The object is already stored, so an update that reads its own type gets it instead
            // of building a second one.
            entry.update(object, *this);
            for (const auto& source : entry.sources) {
                ChangeNotifier* notifier = source(*this);
                // The captured reference to the entry stays valid because unordered_map does not
                // move its elements, even when it rehashes.
                connect(notifier, &ChangeNotifier::changed, this, [this, &entry, object] {
                    if (entry.update) {
                        entry.update(object, *this);
                    }
                });
            }
        }
    }
    return entry.object.get();
}

bool AppContext::isCreated(const std::type_info& type) const
{
    const auto it = m_entries.find(type);
    return it != m_entries.end() && it->second.object != nullptr;
}

QList<AppContext::EntryInfo> AppContext::entries() const
{
    std::vector<const Entry*> ordered;
    for (const auto& [type, entry] : m_entries) {
        ordered.push_back(&entry);
    }
    // The hash map has no order of its own, so this sorts by the number makeEntry() took from the
    // map's size: 0 for the first entry, 1 for the next.
    std::sort(ordered.begin(), ordered.end(),
              [](const Entry* a, const Entry* b) { return a->order < b->order; });
    QList<EntryInfo> result;
    for (const Entry* entry : ordered) {
        result.append({entry->name, entry->kind});
    }
    return result;
}
