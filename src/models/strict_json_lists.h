#pragma once

#include "models/strict_json_reading.h"

#include <QList>

#include <string_view>

// Strict readers of nested records: a member that must be an object, and lists whose every
// element must be an object read by the record's own reader. Like the member readers, they throw
// JsonFormatException naming the key.
namespace strict_json_reading {

// The member itself when it is an object; missing, null or another kind fails.
const Json& requiredObject(const Json& object, std::string_view key);
// The member when it is an object; none for a missing member or null; another kind fails.
const Json* optionalObject(const Json& object, std::string_view key);

// The member when it is a list; none for a missing member or null; another kind fails.
const Json* optionalList(const Json& object, std::string_view key);
// The member when it is a list; missing, null or another kind fails.
const Json& requiredList(const Json& object, std::string_view key);

// Every element of the list, which must be an object, read in order.
template <typename T, typename Read>
QList<T> readObjectList(const Json* list, std::string_view key, Read read)
{
    QList<T> records;
    if (list == nullptr) {
        return records;
    }
    records.reserve(qsizetype(list->size()));
    for (const Json& element : *list) {
        requireObject(element, std::string("An element of \"") + std::string(key) + "\"");
        records.append(read(element));
    }
    return records;
}

// A list that may be missing or null (an empty list then).
template <typename T, typename Read>
QList<T> optionalObjectList(const Json& object, std::string_view key, Read read)
{
    return readObjectList<T>(optionalList(object, key), key, read);
}

template <typename T, typename Read>
QList<T> requiredObjectList(const Json& object, std::string_view key, Read read)
{
    return readObjectList<T>(&requiredList(object, key), key, read);
}

// The records written back as a list, each through its own writer.
template <typename T>
Json writeList(const QList<T>& records)
{
    Json list = Json::array();
    for (const T& record : records) {
        list.push_back(record.toJson());
    }
    return list;
}

} // namespace strict_json_reading
