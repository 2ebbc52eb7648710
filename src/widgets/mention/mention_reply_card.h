#pragma once

#include "models/mention/mention_reply.h"
#include "widgets/mention/mention_card_parts.h"

#include <QStringList>

class ImageLoader;
class ImageStrip;
class MentionExpandableTextSection;

// One reply item: the replier (picture, name, threader badge) and when, a note when the reply
// may not be viewable, its text (fading out past four lines), its pictures, the text it quotes
// and the thread. A tap anywhere else than on its controls emits tapped(); a tapped picture
// asks for the gallery of the reply's pictures.
class MentionReplyCard final : public MentionCardShell {
    Q_OBJECT

public:
    MentionReplyCard(const MentionReply& reply, ImageLoader* loader, QWidget* parent = nullptr);

    const MentionReply& reply() const { return m_reply; }
    MentionExpandableTextSection* content() const { return m_content; }
    ImageStrip* pictures() const { return m_pictures; }

Q_SIGNALS:
    void openPhotoGalleryRequested(const QStringList& imageUrls, int index);

private:
    MentionReply m_reply;
    MentionExpandableTextSection* m_content;
    ImageStrip* m_pictures = nullptr;
    QStringList m_galleryUrls;
};
