#pragma once

#include "models/private_message/single_private_message.h"
#include "widgets/private_message/private_message_card_attachment.h"

#include <QWidget>

class AppSettingsViewModel;
class ImageLoader;
class PelorandHtmlWidget;

// What a message says: its HTML through the post renderer without the program's own elements,
// image shrinking or image taps (so the body can show no more than any post can), then, 12
// below, its card. The text can be selected and copied. Link taps and gallery requests leave as
// signals.
class PrivateMessageBody final : public QWidget {
    Q_OBJECT

public:
    PrivateMessageBody(ImageLoader* loader, AppSettingsViewModel* settings,
                       const SinglePrivateMessage& message, const QColor& textColor,
                       PrivateMessageCardAttachmentTone tone, QWidget* parent = nullptr);

    // None when the message has no text.
    PelorandHtmlWidget* html() const { return m_html; }
    PrivateMessageCardAttachment* card() const { return m_card; }

Q_SIGNALS:
    void linkTapped(const QString& href);
    void openPhotoGalleryRequested(const QStringList& imageUrls, int index);

private:
    PelorandHtmlWidget* m_html = nullptr;
    PrivateMessageCardAttachment* m_card = nullptr;
};
