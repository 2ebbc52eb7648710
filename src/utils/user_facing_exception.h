#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

// Base of the typed exceptions whose one field is a sentence meant for the user.
class UserFacingException : public std::runtime_error {
public:
    explicit UserFacingException(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}

    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A one-line description of a caught error, for logs and text forms.
QString describeException(const std::exception_ptr& error);
QString describeException(const std::exception& error);
