/*
 * Keeps header lines in a plain list and finds them by a linear scan that ignores case. A name may
 * occur on several lines: append() adds another, while set() reduces them to one.
 */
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
    // A missing header and one with an empty value look the same here; contains() tells them
    // apart.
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
    // The first line of that name keeps its place, so that a header order the caller chose
    // survives an interceptor setting a value again.
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (sameName(m_lines.at(i).first, name)) {
            at = i;
            break;
        }
    }
    // The index found above stays valid, since no line before it has this name. Setting "b" in a,
    // b, c, B removes both and inserts the new line at 1, giving a, b, c.
    remove(name);
    if (at < 0) {
        m_lines.append({name, value});
    } else {
        m_lines.insert(at, {name, value});
    }
}

void HttpHeaders::append(const QByteArray& name, const QByteArray& value)
{
    m_lines.append({name, value});
}

void HttpHeaders::remove(QByteArrayView name)
{
    m_lines.removeIf([name](const Line& line) { return sameName(line.first, name); });
}
