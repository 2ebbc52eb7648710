#pragma once

#include "models/author_identity.h"
#include "models/thread/floor_meta.h"

#include <QString>
#include <QWidget>

class AppContext;
class AuthorAvatar;
class QLabel;

// The author header of a post: avatar and name (a tap on either asks for the author's user
// home), the admin and "楼主" badges, the time and the IP location, and optionally the icon of
// the client the post came from.
class AuthorInfoWidget final : public QWidget {
    Q_OBJECT

public:
    AuthorInfoWidget(AppContext& context, FloorMeta meta, bool isStarter, bool showClientIcon,
                     QWidget* parent = nullptr);

    const FloorMeta& meta() const { return m_meta; }

    // "yyyy-MM-dd HH:mm:ss", followed by " (" + the server's own text + ")" when that text,
    // trimmed, holds a Han character (text::localTimeText).
    static QString timeText(const FloorMeta& meta);
    // "IP:" and the trimmed location; empty for a blank one.
    static QString locationText(const QString& location);

Q_SIGNALS:
    // Only for an author with an identity (the euid one first).
    void userHomeRequested(const AuthorIdentity& identity);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void navigateToUserHome();

    FloorMeta m_meta;
    AuthorAvatar* m_avatar;
    QWidget* m_name;
};
