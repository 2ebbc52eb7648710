#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class BlockBoundaryTapTarget;

// The frame every block embed of the editor is shown in: its card between two 6-pixel strips.
// With tap zones the strips are BlockBoundaryTapTargets keyed by the embed's kind word and its
// document offset ("<kind>_embed_before_zone_<offset>", "<kind>_embed_before_gesture_<offset>",
// "<kind>_embed_after_zone_<offset>", "<kind>_embed_after_gesture_<offset>"), renamed when the
// embed moves; without them they are plain space. A selected embed is drawn under the
// selection tint.
class BlockEmbedFrame final : public QWidget {
    Q_OBJECT

public:
    // The tap callback is told whether the zone above (true) or below was tapped.
    using TapHandler = std::function<void(bool before)>;

    // Without a kind word or tap handler the frame has no tap zones.
    BlockEmbedFrame(QWidget* card, const QString& kindWord, TapHandler onTap,
                    QWidget* parent = nullptr);

    QWidget* card() const { return m_card; }
    bool hasTapZones() const { return m_before != nullptr; }
    // Names the tap zones after the embed's offset.
    void setOffset(qsizetype offset);
    qsizetype offset() const { return m_offset; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_card;
    QString m_kindWord;
    BlockBoundaryTapTarget* m_before = nullptr;
    BlockBoundaryTapTarget* m_after = nullptr;
    QWidget* m_tint = nullptr;
    qsizetype m_offset = -1;
    bool m_selected = false;
};
