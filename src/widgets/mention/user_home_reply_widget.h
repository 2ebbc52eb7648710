#pragma once

#include "models/user_home/user_home_reply.h"
#include "widgets/common/tappable_card.h"

#include <QStringList>
#include <QVariantList>

class ImageLoader;
class MentionThreadSource;
class UserHomeMediaStrip;

// One reply of a user's reply list, or (isQuote) the reply it quotes, shown inside it. It shows
// the author and the time, a warning strip unless the attributes say the reply can be seen
// ("audit_status" the number 1), the text without a trailing media marker, the media strip,
// and, for a normal card, the quoted reply, the thread's title and the light count. A normal
// card is one tap target (tapped()); a quote card takes no tap and is tinted with the tertiary
// container colour and a tertiary bar along its left edge. A tapped picture asks for the
// gallery of the reply's pictures at that picture.
class UserHomeReplyWidget final : public TappableCard {
    Q_OBJECT

public:
    UserHomeReplyWidget(const UserHomeReply& reply, bool isQuote, ImageLoader* images,
                        QWidget* parent = nullptr);

    const UserHomeReply& reply() const { return m_reply; }
    bool isQuote() const { return m_isQuote; }
    UserHomeMediaStrip* media() const { return m_media; }
    // The reply's thread under another title from now on (a normal card).
    void setThreadTitle(const QString& title);

    // The warning strip shows: "audit_status" is missing or not the number 1.
    static bool showsWarning(const UserHomeReply& reply);
    // The full time, followed by " (" formatTime ")" when formatTime holds a CJK ideograph
    // (text::localTimeText).
    static QString timeLine(const UserHomeReply& reply);

Q_SIGNALS:
    void openPhotoGalleryRequested(const QStringList& urls, int index,
                                   const QVariantList& heroTags);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    UserHomeReply m_reply;
    bool m_isQuote;
    UserHomeMediaStrip* m_media = nullptr;
    MentionThreadSource* m_source = nullptr;
};
