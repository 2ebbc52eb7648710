#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// Header lines in their order; names are compared without regard to case.
class HttpHeaders {
public:
    using Line = QPair<QByteArray, QByteArray>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Line> lines)
        : m_lines(lines)
    {}

    bool contains(QByteArrayView name) const;
    // The first value for the name, or an empty array.
    QByteArray value(QByteArrayView name) const;
    QList<QByteArray> values(QByteArrayView name) const;
    // Replaces every line of that name with one line, where the first of them stood (at the
    // end when there was none).
    void set(const QByteArray& name, const QByteArray& value);
    void append(const QByteArray& name, const QByteArray& value);
    void remove(QByteArrayView name);

    const QList<Line>& lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }

    bool operator==(const HttpHeaders& other) const = default;

private:
    QList<Line> m_lines;
};
