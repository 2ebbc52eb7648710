#pragma once

#include "models/composer/pelorand_card_link_embed_data.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class ClampedLabel;
class QToolButton;

// The card of a card link block: a link icon in a 44-pixel square, the link's normalized title
// in bold and its trimmed address below it, each on one line cut with an ellipsis; when not
// read-only, an edit button when it has a change callback and a remove button when it has a
// remove callback. Editing goes through the link dialog (card links only); its answer becomes
// the record's title and address, and the target is kept trimmed, or "_blank" when blank.
//
// Object names: "composer-card-link-embed", the texts "composer-card-link-title" and
// "composer-card-link-href", the buttons "composer-card-link-edit-button" and
// "composer-card-link-remove-button".
class CardLinkEmbedCard final : public QWidget {
    Q_OBJECT

public:
    using ChangeCallback = std::function<void(const PelorandCardLinkEmbedData&)>;

    CardLinkEmbedCard(const PelorandCardLinkEmbedData& data, bool readOnly,
                      ChangeCallback onChanged, std::function<void()> onRemove,
                      QWidget* parent = nullptr);

    const PelorandCardLinkEmbedData& data() const { return m_data; }
    void setData(const PelorandCardLinkEmbedData& data);

    QToolButton* editButton() const { return m_edit; }
    QToolButton* removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> editCardLink();

    PelorandCardLinkEmbedData m_data;
    ChangeCallback m_onChanged;
    ClampedLabel* m_title;
    ClampedLabel* m_href;
    QToolButton* m_edit = nullptr;
    QToolButton* m_remove = nullptr;
};
