#pragma once

#include "models/composer/pelorand_unsupported_placeholder_embed_data.h"

#include <QWidget>

#include <functional>

class ClampedLabel;
class PillBadge;
class QToolButton;

// The card of a block the composer keeps but cannot edit: a crossed-out puzzle icon, the
// record's title and message (the defaults when blank), a remove button ("移除内容块") when not
// read-only and given a remove callback, and under them a pill "类型: " + the block's kind. It
// never shows the fallback HTML or the raw payload.
//
// Object names: "composer-unsupported-embed-" + the kind ("unknown" when blank), the texts
// "composer-unsupported-title", "composer-unsupported-message" and "composer-unsupported-type",
// the button "composer-unsupported-remove-button".
class UnsupportedEmbedCard final : public QWidget {
    Q_OBJECT

public:
    UnsupportedEmbedCard(const PelorandUnsupportedPlaceholderEmbedData& data, bool readOnly,
                         std::function<void()> onRemove, QWidget* parent = nullptr);

    const PelorandUnsupportedPlaceholderEmbedData& data() const { return m_data; }
    void setData(const PelorandUnsupportedPlaceholderEmbedData& data);

    QToolButton* removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PelorandUnsupportedPlaceholderEmbedData m_data;
    ClampedLabel* m_title;
    ClampedLabel* m_message;
    PillBadge* m_type;
    QToolButton* m_remove = nullptr;
};
