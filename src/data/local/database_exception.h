#pragma once

#include <QString>

#include <stdexcept>

// A failure of the local database (opening, migrating or running a statement).
class DatabaseException : public std::runtime_error {
public:
    explicit DatabaseException(const QString& message)
        : std::runtime_error(message.toStdString())
    {}
};
