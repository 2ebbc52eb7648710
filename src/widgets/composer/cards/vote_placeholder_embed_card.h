#pragma once

#include "models/composer/pelorand_vote_embed_data.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class ImageLoader;
class QLabel;
class QToolButton;

// The poll block of the composer's editor ("composer-vote-embed"), a read-out of the poll as it
// will be created at send time: the title (trimmed, bold, "未命名投票" when blank) with its meta
// chips ("composer-vote-meta-chip": the kind, the option count, the limit, the deadline), a
// remove button ("composer-vote-remove-button", "移除投票") when the editor is not read-only and
// may remove it, and one row per option: a numbered badge and the text for a normal poll, a
// 72 × 72 picture ("composer-vote-option-<i>-thumbnail"), "选项 " + number, the text and the
// label for an image poll. Every option is shown, however many there are.
class VotePlaceholderEmbedCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr int thumbnailSide = 72;

    VotePlaceholderEmbedCard(const PelorandVoteEmbedData& data, bool readOnly,
                             std::function<void()> onRemove, ImageLoader* loader = nullptr,
                             QWidget* parent = nullptr);

    void setData(const PelorandVoteEmbedData& data);
    const PelorandVoteEmbedData& data() const { return m_data; }
    QToolButton* removeButton() const { return m_remove; }

    // The title shown: trimmed, or "未命名投票".
    static QString titleText(const PelorandVoteEmbedData& data);
    // The chips in order: the kind, the option count, the limit, and the deadline when set.
    static QStringList chipTexts(const PelorandVoteEmbedData& data);
    // An option's text shown: trimmed, or "未填写选项内容".
    static QString optionText(const PelorandVoteOptionEmbedData& option);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void applyStyle();

    PelorandVoteEmbedData m_data;
    ImageLoader* m_loader;
    QLabel* m_title;
    QWidget* m_chips;
    QWidget* m_options;
    QToolButton* m_remove = nullptr;
};
