#pragma once

#include "models/composer/pelorand_details_embed_data.h"
#include "models/composer/pelorand_image_placeholder_embed_data.h"
#include "widgets/composer/details/details_body_embed_builders.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class ComposerEmotionCatalogController;
class DetailsBodyPreview;
class PreferencesStore;
class QLabel;
class QPushButton;
class QToolButton;
class QVariantAnimation;

namespace details_embed_card_parts {
class ToggleZone;
class Arrow;
class BodyZone;
} // namespace details_embed_card_parts

// What a note's card and its edit sheet read; each may be absent.
struct DetailsEmbedCardServices {
    DetailsBodyEmbedServices body;
    PreferencesStore* preferences = nullptr;
    ComposerEmotionCatalogController* emotionCatalog = nullptr;
};

// The card of a collapsible note ("pelorand-details") in the composer: a rounded, outlined box
// with a header (an arrow that turns a quarter turn down when expanded, then the summary
// trimmed, in bold, nothing when blank; unless read-only, "编辑" and, given a remove callback,
// the delete button "移除折叠说明") and under it "点击展开查看内容" while collapsed or the
// body's read-only preview ("当前还没有补充内容。" for an empty body) while expanded. A click on
// the header or the body toggles, also on a read-only card; the arrow turns, the two cross-fade
// and the height follows, over 180 ms each. Every toggle reports the record with the new
// expansion. "编辑" opens the edit sheet; its saved record is reported, a dismissal reports
// nothing.
//
// The card starts expanded as its record says; a new record changes the expansion only when its
// flag differs from the previous record's.
//
// Object names: "composer-details-embed", the header "details-embed-header", the arrow
// "details-embed-arrow", the summary "details-embed-summary", the buttons
// "details-embed-edit-button" and "details-embed-remove-button", the body zone
// "details-embed-body", the collapsed text "details-embed-collapsed-hint".
class DetailsEmbedCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kToggleAnimationMs = 180;

    using ChangeHandler = std::function<void(const PelorandDetailsEmbedData&)>;
    using PickImageHandler =
        std::function<QCoro::Task<std::optional<PelorandImagePlaceholderEmbedData>>()>;

    DetailsEmbedCard(PelorandDetailsEmbedData data, bool readOnly,
                     DetailsEmbedCardServices services, QWidget* parent = nullptr);
    ~DetailsEmbedCard() override;

    const PelorandDetailsEmbedData& data() const { return m_data; }
    bool isReadOnly() const { return m_readOnly; }
    bool isExpanded() const { return m_expanded; }
    // The arrow's turn, 0 (right) to 1 (down), as drawn now.
    double arrowTurn() const;
    DetailsBodyPreview* preview() const { return m_preview; }

    void setData(const PelorandDetailsEmbedData& data);
    void setOnChanged(ChangeHandler handler) { m_onChanged = std::move(handler); }
    void setOnRemove(std::function<void()> handler);
    void setOnPickImage(PickImageHandler handler) { m_onPickImage = std::move(handler); }

    void toggleExpanded();
    // Opens the edit sheet and waits for it; a saved record goes to the change callback.
    QCoro::Task<> editDetails();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Shows the expansion, animated while on screen, without reporting it.
    void toggleExpandedView(bool expanded);
    void showSummary();
    void applyStyle();

    PelorandDetailsEmbedData m_data;
    bool m_readOnly;
    bool m_expanded;
    DetailsEmbedCardServices m_services;
    ChangeHandler m_onChanged;
    std::function<void()> m_onRemove;
    PickImageHandler m_onPickImage;
    details_embed_card_parts::ToggleZone* m_header = nullptr;
    details_embed_card_parts::Arrow* m_arrow = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_edit = nullptr;
    QToolButton* m_remove = nullptr;
    details_embed_card_parts::BodyZone* m_body = nullptr;
    QLabel* m_hint = nullptr;
    DetailsBodyPreview* m_preview = nullptr;
    QVariantAnimation* m_arrowAnimation = nullptr;
};
