#pragma once

#include "models/private_message/card_pm.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

class ImageLoader;
class ImageStrip;

struct ColorScheme;

enum class PrivateMessageCardAttachmentTone { mine, other };

// The colour of the bubble a message of the tone stands on, and its card with it.
QColor privateMessageBubbleColor(const ColorScheme& scheme, PrivateMessageCardAttachmentTone tone);

// The card a message carries: its pictures (a strip), its title, its intro and the row of its
// link, whose text is shown in the accent of the side that sent it. All texts are plain. The
// link row is no tap target (the bubble's copy button copies its address); a tapped picture
// asks for the gallery with the card's picture addresses. The card's see-through colours are
// painted as the colours they make on the bubble of its tone.
class PrivateMessageCardAttachment final : public QWidget {
    Q_OBJECT

public:
    PrivateMessageCardAttachment(ImageLoader* loader, const CardPm& card, qint64 pmid,
                                 PrivateMessageCardAttachmentTone tone, QWidget* parent = nullptr);

    ImageStrip* imageStrip() const { return m_strip; }

    // The addresses the gallery opens with: the card's usable picture addresses, in order.
    const QStringList& galleryUrls() const { return m_galleryUrls; }

Q_SIGNALS:
    void openPhotoGalleryRequested(const QStringList& imageUrls, int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PrivateMessageCardAttachmentTone m_tone;
    ImageStrip* m_strip = nullptr;
    QStringList m_galleryUrls;
};
