#pragma once

#include "models/composer/pelorand_card_link_embed_data.h"
#include "widgets/common/tappable_card.h"

// A link shown as a full-width card: a square tile with a link icon, the title in bold over
// the address, both on one line cut with an ellipsis, and an open-in-new icon at the end. The
// whole card is one tap target.
class HtmlCardLinkWidget final : public TappableCard {
    Q_OBJECT

public:
    explicit HtmlCardLinkWidget(PelorandCardLinkEmbedData data, QWidget* parent = nullptr);

    const PelorandCardLinkEmbedData& data() const { return m_data; }
    // The normalised title (the address when the title is blank) and the trimmed address.
    QString titleText() const;
    QString addressText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PelorandCardLinkEmbedData m_data;
};
