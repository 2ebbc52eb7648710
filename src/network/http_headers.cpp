#include "network/http_headers.h"

namespace {

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

bool HttpHeaders::contains(QByteArrayView name) const
{
    for (const auto& line : m_lines) {
        if (sameName(line.first, name)) {
            return true;
        }
    }
    return false;
}

QByteArray HttpHeaders::value(QByteArrayView name) const
{
    for (const auto& line : m_lines) {
        if (sameName(line.first, name)) {
            return line.second;
        }
    }
    return {};
}

QList<QByteArray> HttpHeaders::values(QByteArrayView name) const
{
    QList<QByteArray> result;
    for (const auto& line : m_lines) {
        if (sameName(line.first, name)) {
            result.append(line.second);
        }
    }
    return result;
}

void HttpHeaders::set(const QByteArray& name, const QByteArray& value)
{
    remove(name);
    m_lines.append({name, value});
}

void HttpHeaders::append(const QByteArray& name, const QByteArray& value)
{
    m_lines.append({name, value});
}

void HttpHeaders::remove(QByteArrayView name)
{
    m_lines.removeIf([name](const Line& line) { return sameName(line.first, name); });
}
