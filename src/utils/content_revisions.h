#pragma once

#include <QHash>
#include <QString>

#include <utility>

// Tells apart the versions of items that a list keeps its built cards for by id: an item that
// comes again with the same id but other content gets a new revision, and a key made with
// keyed() changes with it, so that the list builds that item's card anew instead of keeping the
// card of its old content. Keeps a copy of the last content seen per id.
template <typename Id, typename T>
class ContentRevisions {
public:
    // The item's revision: 0 when its id is first seen, raised each time its content differs
    // from the content seen last.
    int revision(const Id& id, const T& value)
    {
        auto found = m_seen.find(id);
        if (found == m_seen.end()) {
            m_seen.insert(id, {value, 0});
            return 0;
        }
        if (!(found->first == value)) {
            found->first = value;
            ++found->second;
        }
        return found->second;
    }

    // The key as it is for a first revision, with the revision after it for later ones.
    QString keyed(const QString& key, const Id& id, const T& value)
    {
        const int current = revision(id, value);
        return current == 0 ? key : key + QStringLiteral("~") + QString::number(current);
    }

    // Forgets every item (their next sight is a first one).
    void clear() { m_seen.clear(); }

private:
    QHash<Id, std::pair<T, int>> m_seen;
};
