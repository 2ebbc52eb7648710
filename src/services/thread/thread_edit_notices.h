#pragma once

#include <QObject>
#include <QString>

// Where a saved edit of a thread is told to what shows that thread: its open thread pages load
// the post again and the open lists show the new title in its rows. One for the program, in
// the context; the edit announces itself even when the editor's page has gone by then.
class ThreadEditNotices final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // tid: the thread's id; title: the title as it was published (with its spoiler mark).
    void announce(const QString& tid, const QString& title);

Q_SIGNALS:
    void threadEdited(const QString& tid, const QString& title);
};
