/*
 * Both escapers share one loop, and a compile-time flag decides whether quotes are replaced too.
 */
#include "utils/html/html_escape.h"

namespace htmlEscape {

namespace {

template <bool quotes>
void append(QString& out, QStringView text)
{
    // Characters are replaced one by one and the output is not read again, so an ampersand in the
    // input is escaped even where it already begins a reference: "&lt;" becomes "&amp;lt;".
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1StringView("&amp;");
            break;
        case '<':
            out += QLatin1StringView("&lt;");
            break;
        case '>':
            out += QLatin1StringView("&gt;");
            break;
        case '"':
            out += quotes ? QLatin1StringView("&quot;") : QLatin1StringView("\"");
            break;
        case '\'':
            out += quotes ? QLatin1StringView("&#39;") : QLatin1StringView("'");
            break;
        default:
            out += c;
        }
    }
}

} // namespace

void appendText(QString& out, QStringView text)
{
    append<false>(out, text);
}

void appendAttribute(QString& out, QStringView text)
{
    append<true>(out, text);
}

QString text(QStringView text)
{
    QString out;
    // A lower bound: the result has at least the input's length and grows with each replacement.
    out.reserve(text.size());
    appendText(out, text);
    return out;
}

QString attribute(QStringView text)
{
    QString out;
    out.reserve(text.size());
    appendAttribute(out, text);
    return out;
}

} // namespace htmlEscape
