#pragma once

#include <QString>

#include <stdexcept>

// The forum answered with a status its caller cannot use.
class HttpStatusException : public std::runtime_error {
public:
    HttpStatusException(int statusCode, const QString& message)
        : std::runtime_error(message.toStdString())
        , m_statusCode(statusCode)
    {}

    int statusCode() const { return m_statusCode; }

private:
    int m_statusCode;
};
