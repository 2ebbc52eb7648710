#pragma once

#include "utils/json.h"

#include <QByteArray>
#include <QString>

// Operations as compact JSON, with every embed value that holds a JSON object shown as that
// object, so that expected documents read as records rather than escaped texts.
inline QString describeOperations(const Json& operations)
{
    Json shown = Json::array();
    for (Json operation : operations) {
        Json& insert = operation["insert"];
        if (insert.is_object()) {
            for (auto& [key, value] : insert.items()) {
                if (value.is_string()) {
                    Json parsed =
                        json::tryParse(QByteArray::fromStdString(value.get<std::string>()));
                    if (parsed.is_object()) {
                        value = std::move(parsed);
                    }
                }
            }
        }
        shown.push_back(std::move(operation));
    }
    return json::dumpToString(shown);
}
