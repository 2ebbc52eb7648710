/*
 * Builds a message's content once, in the constructor, as a margin-free column of up to two
 * widgets: the rendered HTML and the attached card. Either part may be missing, and its pointer
 * then stays null. Signals of both parts are passed on unchanged, so the owner connects to this
 * widget alone.
 */
#include "widgets/private_message/private_message_body.h"

#include "theme/pelorand_theme_context.h"
#include "utils/text_rules.h"
#include "widgets/post/pelorand_html_widget.h"

#include <QVBoxLayout>

PrivateMessageBody::PrivateMessageBody(ImageLoader* loader, AppSettingsViewModel* settings,
                                       const SinglePrivateMessage& message, const QColor& textColor,
                                       PrivateMessageCardAttachmentTone tone, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Trimming serves only this test; the renderer gets the content untrimmed. Content of nothing
    // but white space makes no HTML widget, so html() returns null and callers have to check it.
    const bool hasText = !text::trimmed(message.content).isEmpty();
    if (hasText) {
        PelorandHtmlWidget::Options options;
        options.settings = settings;
        options.imageLoader = loader;
        options.enableImageShrink = false;
        options.enableImageTap = false;
        options.enableCustomElements = false;
        TextStyle style = PelorandThemeContext::textStyle(this, TextRole::bodyLarge);
        style.height = 1.5;
        style.color = textColor;
        m_html = new PelorandHtmlWidget(message.content, style,
                                        QStringLiteral("private-message-%1").arg(message.pmid),
                                        options, this);
        m_html->setObjectName(QStringLiteral("private-message-body-html"));
        connect(m_html, &PelorandHtmlWidget::linkTapped, this, &PrivateMessageBody::linkTapped);
        column->addWidget(m_html);
    }
    if (message.cardPm) {
        // The gap separates two parts, so a message with only a card starts flush at the top.
        if (hasText) {
            column->addSpacing(12);
        }
        m_card =
            new PrivateMessageCardAttachment(loader, *message.cardPm, message.pmid, tone, this);
        connect(m_card, &PrivateMessageCardAttachment::openPhotoGalleryRequested, this,
                &PrivateMessageBody::openPhotoGalleryRequested);
        column->addWidget(m_card);
    }
}
