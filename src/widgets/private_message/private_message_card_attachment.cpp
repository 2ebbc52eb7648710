/*
 * Builds the card of a message as a column: an image strip if there are images, the title, the
 * introduction if there is any, and the link row. While making the strip it also collects the
 * usable image addresses, which a tap later sends out together with the matching position. The
 * colours form a chain in which each layer is mixed from the one beneath it, from bubble to card
 * to link row, so the tone given at construction reaches all of them.
 */
#include "widgets/private_message/private_message_card_attachment.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "utils/single_line_text.h"
#include "utils/text_rules.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/glyph_icon.h"
#include "widgets/common/image_strip.h"
#include "widgets/common/rounded_box_fill.h"
#include "widgets/common/rounded_cover_image.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double kCardRadius = 14;
constexpr double kLinkRadius = 10;

// The card's colour, and the outline's, as they show on the bubble.
QColor cardFill(const ColorScheme& scheme, PrivateMessageCardAttachmentTone tone)
{
    // Starting from the bubble's own colour keeps the card in step with the bubble around it: a
    // new bubble colour shifts this one too.
    return blendOver(privateMessageBubbleColor(scheme, tone), scheme.surface, 0.7);
}

// The row of the card's link, painted behind its icon and text.
class CardLinkRow final : public QWidget {
public:
    CardLinkRow(PrivateMessageCardAttachmentTone tone, QWidget* parent)
        : QWidget(parent)
        , m_tone(tone)
    {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        // The row is mixed over the card's fill, not the bubble's, because the card is what lies
        // directly behind it.
        fillRoundedBox(painter, rect(), uniformRadii(kLinkRadius),
                       blendOver(cardFill(scheme, m_tone), scheme.surfaceContainerHighest, 0.7));
    }

private:
    PrivateMessageCardAttachmentTone m_tone;
};

} // namespace

// The single source of the bubble's colour: the bubble's frame paints with it, and the card's
// fill, outline and link row are derived from it. A change here shows in all of them.
QColor privateMessageBubbleColor(const ColorScheme& scheme, PrivateMessageCardAttachmentTone tone)
{
    return tone == PrivateMessageCardAttachmentTone::mine ? scheme.primaryContainer
                                                          : scheme.surfaceContainerHigh;
}

PrivateMessageCardAttachment::PrivateMessageCardAttachment(ImageLoader* loader, const CardPm& card,
                                                           qint64 pmid,
                                                           PrivateMessageCardAttachmentTone tone,
                                                           QWidget* parent)
    : QWidget(parent)
    , m_tone(tone)
{
    setObjectName(QStringLiteral("private-message-card-%1").arg(pmid));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);

    if (!card.images.isEmpty()) {
        QList<QUrl> sources;
        QList<int> galleryIndex;
        // The sources keep an entry for each image, even an unusable one, so a tile's index equals
        // the image's index. The gallery holds usable addresses only, and galleryIndex maps
        // between the two: usable, unusable, usable gives 0, -1, 1 with two gallery addresses.
        for (const CardPmImage& image : card.images) {
            const QUrl url = RoundedCoverImage::webAddress(image.url);
            sources.append(url);
            // The size is read before the address is appended, so it is the position the address
            // is about to take. Appending first would put each index one too high.
            galleryIndex.append(url.isEmpty() ? -1 : int(m_galleryUrls.size()));
            if (!url.isEmpty()) {
                m_galleryUrls.append(url.toString());
            }
        }
        m_strip = new ImageStrip(loader, sources, {164, 0.74, 140, 220, 8, 12}, this);
        m_strip->setObjectName(QStringLiteral("private-message-card-strip"));
        m_strip->setFadeColor(PelorandThemeContext::colorScheme(this).surface);
        // The map is captured by value because the local list ends with the constructor. An index
        // outside it yields -1, the same as an unusable image, and neither sends a request.
        connect(m_strip, &ImageStrip::tileTapped, this, [this, galleryIndex](int index) {
            const int at = galleryIndex.value(index, -1);
            if (at >= 0) {
                Q_EMIT openPhotoGalleryRequested(m_galleryUrls, at);
            }
        });
        column->addWidget(m_strip);
        column->addSpacing(12);
    }

    auto* title = new ClampedLabel(TextRole::titleSmall, &ColorScheme::onSurface, 3, this);
    title->setObjectName(QStringLiteral("private-message-card-title"));
    title->setWeight(QFont::ExtraBold);
    title->setDisplayText(text::singleLine(card.title));
    column->addWidget(title);

    const QString intro = text::trimmed(card.intro);
    // An introduction of only white space adds neither a label nor the 6 gap, so the link row
    // follows the title at its usual 12.
    if (!intro.isEmpty()) {
        column->addSpacing(6);
        auto* label =
            new ClampedLabel(TextRole::bodyMedium, &ColorScheme::onSurfaceVariant, 8, this);
        label->setObjectName(QStringLiteral("private-message-card-intro"));
        label->setDisplayText(text::singleLine(intro));
        column->addWidget(label);
    }

    column->addSpacing(12);
    auto* link = new CardLinkRow(tone, this);
    link->setObjectName(QStringLiteral("private-message-card-link"));
    auto* row = new QHBoxLayout(link);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(6);
    const bool mine = tone == PrivateMessageCardAttachmentTone::mine;
    // The scheme passed in is ignored, since these accents belong to the theme's semantic colours,
    // which are asked for at each call. Capturing this is fine for the icon's lifetime: the card
    // owns the link row, and the row owns the icon.
    const GlyphIcon::ColorRole accent = [this, mine](const ColorScheme&) {
        const PelorandSemanticColors colors = PelorandThemeContext::semanticColors(this);
        return mine ? colors.ownMessageAccent : colors.otherMessageAccent;
    };
    row->addWidget(new GlyphIcon(appIcons::openInNew, 16, accent, link));
    auto* linkText = new ClampedLabel(TextRole::labelLarge, &ColorScheme::primary, 1, link);
    linkText->setObjectName(QStringLiteral("private-message-card-link-text"));
    linkText->setWeight(QFont::Bold);
    linkText->setDisplayText(text::singleLine(card.redirection.text));
    // The label is made with the primary role, which suits own messages; only the other side's
    // cards switch to tertiary.
    if (!mine) {
        linkText->setColorRole(&ColorScheme::tertiary);
    }
    row->addWidget(linkText, 1);
    column->addWidget(link);
}

void PrivateMessageCardAttachment::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    const QColor fill = cardFill(scheme, m_tone);
    QPainter painter(this);
    // A 1 px outline: the outline's colour under the card's, 1 px smaller all round.
    fillRoundedBox(painter, rect(), uniformRadii(kCardRadius),
                   blendOver(fill, scheme.outlineVariant, 0.35));
    // The order matters: the larger shape painted second would hide the fill. The inner radius is
    // 14 - 1 = 13, so both corners share a centre and the outline stays 1 px wide around the
    // curve.
    fillRoundedBox(painter, rect().adjusted(1, 1, -1, -1), uniformRadii(kCardRadius - 1), fill);
}
