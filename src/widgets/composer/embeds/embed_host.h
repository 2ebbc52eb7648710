#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class BlockEmbedFrame;
#include "viewModels/composer/composer_document_controller.h"
class ComposerEmbedBuilder;
class EmbedObjectInterface;
class QAbstractScrollArea;
class QElapsedTimer;
class QTextEdit;
class QTextFormat;

// Shows the views of a composer document's embeds in a text edit: one view per live embed
// instance, a child of the edit's viewport standing on its object character's rectangle.
//
// Views are matched to embeds by instance id: an embed that moves keeps its view, and one
// whose value changed is given the new value (the card keeps its state) or, when its builder
// cannot take it, built again. The character of each embed takes its view's height, and a view
// whose height changes relayouts only its character. Until its view is built a character
// reserves kReservedHeight.
//
// Views are built only for the embeds near what the window shows of the edit (within
// a screen above and below it, found by binary search over the embeds' positions), the others
// when a scroll, a move or a resize brings them near; so a document of thousands of embeds
// opens with a few views. Builds run in passes of at most kBuildBudgetMs, one pass per turn of
// the event loop, so that they never stall. Rescans, builds and placements run on the turn
// after the change that asked for them.
//
// When a view above what the reader looks at is built or changes height, the scroll area
// around the edit is moved by the change, so that the line at the top of the screen stays
// where it stood.
class EmbedHost final : public QObject {
    Q_OBJECT

public:
    static constexpr int kReservedHeight = 72;
    static constexpr int kBuildBudgetMs = 12;

    EmbedHost(QTextEdit* edit, ComposerDocumentController* controller);
    ~EmbedHost() override;

    // The builders in order; the fallback builds every embed that none of them claims.
    void setBuilders(std::vector<std::shared_ptr<ComposerEmbedBuilder>> builders,
                     std::shared_ptr<ComposerEmbedBuilder> fallback);
    // Views are built again when the edit's read-only flag changed.
    void refreshReadOnly();

    // The height of the embed character with this format: its view's, or the reserved space.
    int heightOf(const QTextFormat& format) const;
    // The width available to an embed character at the position.
    int availableWidth(int position) const;

    // The embed's offset in the document now, or -1 when the embed is gone.
    qsizetype offsetOf(quint64 instanceId) const;
    // The view of the embed at the offset, none while it is not built.
    BlockEmbedFrame* viewAt(qsizetype offset) const;
    QList<BlockEmbedFrame*> views() const;
    // Every embed near the part of the edit on screen has its view, placed; nothing is pending.
    bool isComplete() const;

    // Runs the pending rescan, one build pass and the placement now.
    void syncNow();

Q_SIGNALS:
    // After a pass that left every embed near the screen with its view, when views were built
    // since the last time.
    void completed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Slot {
        quint64 id = 0;
        QString key;
        // The stored value and extra members, as the character carries them.
        QString valueText;
        QString extraText;
        // Follows the embed's character through edits.
        QTextCursor cursor;
        QPointer<BlockEmbedFrame> view;
        ComposerEmbedBuilder* builder = nullptr;
        int height = kReservedHeight;
        int measuredWidth = -1;
        // The value changed since the view was built.
        bool stale = false;
        // No builder made a view of it; tried again when its value or the builders change.
        bool unbuildable = false;
    };

    void handleContentsChange(int position, int removed, int added);
    void scheduleSync();
    void sync();
    void rescan();
    // Builds views until the turn's budget, timed by clock, is spent; true when views are still
    // missing.
    bool buildPass(const QElapsedTimer& clock);
    void buildView(Slot& slot, int width);
    void dropView(Slot& slot);
    // The view's height at its character's width; a changed height is laid out again by the
    // next layoutDirty().
    void measure(Slot& slot);
    // Heights of the views that may have changed: all of them after a change of the document
    // or of its width, else those that asked. Then lays out the characters whose height changed.
    void remeasure();
    void layoutDirty();
    // The line at the top of what the enclosing scroll area shows, when that line lies inside
    // the edit, with its top in document coordinates.
    struct ScrollAnchor {
        QPointer<QAbstractScrollArea> area;
        QTextBlock block;
        qreal top = 0;
    };
    std::optional<ScrollAnchor> scrollAnchor() const;
    // Scrolls the anchor's area by how far the anchor's line moved since it was taken; what
    // the area's range cannot take yet is scrolled at its next change of range.
    void keepAnchor(const ScrollAnchor& anchor);
    void scrollPendingShift();
    void place();
    // Views from the position on are placed again at the next placement.
    void placeFrom(int position);
    void showSelection();
    qsizetype slotOffset(const Slot& slot) const;
    // The slots without an up-to-date view whose lines lie near what is on screen, in document
    // order.
    std::vector<Slot*> nearbyMissing();
    // The span of the edit's viewport, in document coordinates, that is on screen, grown by a
    // screen above and below; none while nothing of the edit is on screen.
    std::optional<std::pair<qreal, qreal>> nearbySpan() const;
    // Watches the edit's ancestors: their moves, resizes and scrolls bring other embeds near.
    void watchAncestors();

    QTextEdit* m_edit;
    QWidget* m_viewport;
    QPointer<ComposerDocumentController> m_controller;
    EmbedObjectInterface* m_objects;
    std::vector<std::shared_ptr<ComposerEmbedBuilder>> m_builders;
    std::shared_ptr<ComposerEmbedBuilder> m_fallback;
    std::unordered_map<quint64, Slot> m_slots;
    // The slots in document order; rebuilt by every rescan (edits keep the order between).
    std::vector<Slot*> m_order;
    std::vector<QPointer<QWidget>> m_watched;
    bool m_readOnly = false;
    bool m_needsRescan = true;
    // Every view is measured again at the next pass, else only those of m_toMeasure.
    bool m_measureAll = true;
    std::unordered_set<quint64> m_toMeasure;
    qreal m_measuredTextWidth = -1;
    // The range of characters whose height changed, not yet laid out; from < 0 when none.
    int m_dirtyFrom = -1;
    // Views at or after this position may stand somewhere else since the last placement
    // (INT_MAX: none moved); the layout above a change stays where it was.
    int m_placeFrom = 0;
    QPoint m_placedScroll;
    int m_dirtyTo = -1;
    bool m_syncScheduled = false;
    bool m_syncing = false;
    int m_width = -1;
    qsizetype m_missing = 0;
    qsizetype m_builtInPass = 0;
    bool m_builtSinceComplete = false;
    // The part of the last anchoring shift that the area's range could not take yet.
    QPointer<QAbstractScrollArea> m_shiftArea;
    int m_pendingShift = 0;
};
