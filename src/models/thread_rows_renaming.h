#pragma once

#include <QList>
#include <QString>

// A list's rows that show a thread's title take the title an edit of that thread saved.

// Gives every row whose thread is tid (tidOf reads a row's thread id as text) the title, as the
// row holds it; true when one changed. A list without such a row is left untouched, unshared.
template <typename Row, typename TidOf>
bool renameThreadRows(QList<Row>& rows, const QString& tid, const QString& title, TidOf tidOf)
{
    bool renamed = false;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& row = rows.at(i);
        if (row.title != title && tidOf(row) == tid) {
            rows[i].title = title;
            renamed = true;
        }
    }
    return renamed;
}

// The same for rows whose number member tid is their thread's id.
template <typename Row>
bool renameThreadRows(QList<Row>& rows, const QString& tid, const QString& title)
{
    return renameThreadRows(rows, tid, title,
                            [](const Row& row) { return QString::number(row.tid); });
}
