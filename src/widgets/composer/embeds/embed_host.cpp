/*
 * Keeps widgets over the embed characters near the visible part of a text edit and supplies the
 * height reserved for each. Edits, resizes and view changes mostly set flags and schedule one
 * deferred pass, which works in a fixed order: rescan the document into slots, build missing
 * views, measure, lay out changed lines, place the views, mark the selection. A slot ties an
 * instance id to a text cursor, so its position follows edits. Passes repeat until nothing near is
 * missing; then completed is emitted if views were built.
 */
#include "widgets/composer/embeds/embed_host.h"

#include "viewModels/composer/composer_document_controller.h"
#include "viewModels/composer/composer_document_format.h"
#include "widgets/composer/embeds/block_embed_frame.h"
#include "widgets/composer/embeds/composer_embed_builder.h"
#include "widgets/composer/embeds/embed_object_interface.h"

#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

namespace fmt = composer_document_format;

EmbedHost::EmbedHost(QTextEdit* edit, ComposerDocumentController* controller)
    : QObject(edit)
    , m_edit(edit)
    , m_viewport(edit->viewport())
    , m_controller(controller)
    , m_objects(new EmbedObjectInterface(this, this))
    , m_readOnly(edit->isReadOnly())
{
    QTextDocument* document = controller->document();
    document->documentLayout()->registerHandler(fmt::kEmbedObjectType, m_objects);
    connect(document, &QTextDocument::contentsChange, this, &EmbedHost::handleContentsChange);
    connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &EmbedHost::scheduleSync);
    connect(controller, &ChangeNotifier::changed, this, &EmbedHost::scheduleSync);
    m_viewport->installEventFilter(this);
    scheduleSync();
}

EmbedHost::~EmbedHost()
{
    // The document's layout can outlive the host and would otherwise keep a handler that refers to
    // it.
    if (m_controller) {
        m_controller->document()->documentLayout()->unregisterHandler(fmt::kEmbedObjectType,
                                                                      m_objects);
    }
    for (const QPointer<QWidget>& widget : m_watched) {
        if (widget) {
            widget->removeEventFilter(this);
        }
    }
    // Built views are children of the viewport, not of the host, so they are deleted here. The
    // pointer may be null by now, and deleting null does nothing.
    for (auto& [id, slot] : m_slots) {
        delete slot.view.data();
    }
}

void EmbedHost::setBuilders(std::vector<std::shared_ptr<ComposerEmbedBuilder>> builders,
                            std::shared_ptr<ComposerEmbedBuilder> fallback)
{
    m_builders = std::move(builders);
    m_fallback = std::move(fallback);
    // Slots point at their builder without owning it, so no view may keep one from the old list.
    // dropView only clears that pointer and doesn't call through it, which is why the lists can be
    // replaced first.
    for (auto& [id, slot] : m_slots) {
        dropView(slot);
    }
    scheduleSync();
}

void EmbedHost::refreshReadOnly()
{
    if (m_edit->isReadOnly() == m_readOnly) {
        return;
    }
    m_readOnly = m_edit->isReadOnly();
    // A view is told the read-only state when it is built, so a change of it means building again.
    for (auto& [id, slot] : m_slots) {
        dropView(slot);
    }
    scheduleSync();
}

// --- Sizes ---------------------------------------------------------------------------------

int EmbedHost::heightOf(const QTextFormat& format) const
{
    // A character whose id has no slot yet gets the reserved height; the real one follows once its
    // view has been measured.
    const auto found = m_slots.find(fmt::embedInstanceId(format));
    return found == m_slots.end() ? kReservedHeight : found->second.height;
}

int EmbedHost::availableWidth(int position) const
{
    if (!m_controller) {
        return 0;
    }
    const QTextDocument* document = m_controller->document();
    const QTextBlockFormat block = document->findBlock(position).blockFormat();
    // For a text width of 600, a document margin of 4 and a left margin of 24 this is 600 - 8 - 24
    // = 568, and the result 567. The pixel less keeps the embed narrower than its line; an unset
    // text width of -1 ends at 0.
    const qreal width = document->textWidth() - 2 * document->documentMargin() -
                        block.leftMargin() - block.rightMargin() - block.textIndent() -
                        block.indent() * document->indentWidth();
    return std::max(0, int(width) - 1);
}

// --- Offsets and views ---------------------------------------------------------------------

qsizetype EmbedHost::slotOffset(const Slot& slot) const
{
    if (!m_controller) {
        return -1;
    }
    const qsizetype position = slot.cursor.position();
    QTextDocument* document = m_controller->document();
    // The cursor of a deleted embed stays behind in the text until the next rescan, so its
    // position alone proves nothing. The character must be an object character, and its format
    // must carry this slot's id.
    if (position + 1 >= document->characterCount() ||
        document->characterAt(int(position)) != QChar(fmt::kObjectCharacter)) {
        return -1;
    }
    QTextCursor probe(document);
    // A cursor's charFormat is that of the character before it, so the probe stands one past the
    // embed.
    probe.setPosition(int(position) + 1);
    const QTextCharFormat format = probe.charFormat();
    return fmt::isEmbed(format) && fmt::embedInstanceId(format) == slot.id ? position : -1;
}

qsizetype EmbedHost::offsetOf(quint64 instanceId) const
{
    const auto found = m_slots.find(instanceId);
    return found == m_slots.end() ? -1 : slotOffset(found->second);
}

BlockEmbedFrame* EmbedHost::viewAt(qsizetype offset) const
{
    for (const auto& [id, slot] : m_slots) {
        // Compares the checked offset, so a view whose embed was just deleted isn't returned for
        // the text that took its place.
        if (slot.view && slotOffset(slot) == offset) {
            return slot.view;
        }
    }
    return nullptr;
}

QList<BlockEmbedFrame*> EmbedHost::views() const
{
    std::vector<std::pair<qsizetype, BlockEmbedFrame*>> placed;
    for (const auto& [id, slot] : m_slots) {
        if (slot.view) {
            placed.emplace_back(slot.cursor.position(), slot.view.data());
        }
    }
    // The slots are not kept by position, so the views are sorted into document order here.
    std::sort(placed.begin(), placed.end());
    QList<BlockEmbedFrame*> result;
    for (const auto& [offset, view] : placed) {
        result.append(view);
    }
    return result;
}

bool EmbedHost::isComplete() const
{
    // Only embeds near the visible part count as missing. True therefore doesn't mean that every
    // embed of the document has a view.
    return !m_needsRescan && !m_syncScheduled && m_missing == 0;
}

// --- Passes --------------------------------------------------------------------------------

void EmbedHost::handleContentsChange(int position, int removed, int added)
{
    // An edit may change the width of an embed's line.
    m_measureAll = true;
    placeFrom(position);
    if (!m_needsRescan) {
        // A removal may have taken an embed with it, and a changed format is reported as the same
        // characters removed and added, so both need a rescan. Plain insertions need one only if
        // they bring an object character; otherwise the slots' cursors have already moved with the
        // text.
        if (removed > 0) {
            m_needsRescan = true;
        } else {
            const QTextDocument* document = m_controller->document();
            // The reported count can reach past the last character, so it is cut to the document.
            const int end = std::min(position + added, document->characterCount());
            for (int i = position; i < end; ++i) {
                if (document->characterAt(i) == QChar(fmt::kObjectCharacter)) {
                    m_needsRescan = true;
                    break;
                }
            }
        }
    }
    scheduleSync();
}

void EmbedHost::scheduleSync()
{
    // Many changes in one turn share one pass. Requests made during a pass are dropped, since its
    // own layout and placing would otherwise trigger the next pass without end.
    if (m_syncScheduled || m_syncing) {
        return;
    }
    m_syncScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // syncNow may have run the pass in the meantime and cleared the flag; the timer then has
        // nothing to do.
        if (m_syncScheduled) {
            sync();
        }
    });
}

void EmbedHost::syncNow()
{
    sync();
}

void EmbedHost::sync()
{
    m_syncScheduled = false;
    // A nested call returns at once: a rescan inside a pass could erase slots that the outer pass
    // still points to.
    if (!m_controller || m_syncing) {
        return;
    }
    m_syncing = true;
    watchAncestors();
    // A long rescan leaves less of the turn's budget to the builds.
    QElapsedTimer clock;
    clock.start();
    if (m_needsRescan) {
        rescan();
    }
    // buildPass returns early when nothing is missing and leaves this count alone, so it is
    // cleared here.
    m_builtInPass = 0;
    const bool more = buildPass(clock);
    // Measuring comes before placing because new heights move the lines below, and place reads the
    // positions from the finished layout.
    remeasure();
    place();
    showSelection();
    // Cleared before scheduling, which would otherwise ignore the request for the next pass.
    m_syncing = false;
    if (more) {
        scheduleSync();
    } else if (std::exchange(m_builtSinceComplete, false)) {
        Q_EMIT completed();
    }
}

void EmbedHost::watchAncestors()
{
    std::vector<QPointer<QWidget>> ancestors;
    for (QWidget* ancestor = m_edit; ancestor; ancestor = ancestor->parentWidget()) {
        ancestors.emplace_back(ancestor);
        if (ancestor->isWindow()) {
            break;
        }
    }
    // The chain is the same in most passes and the filters stay. It differs when the edit or a
    // widget around it got another parent; the filters then move to the new chain.
    if (ancestors == m_watched) {
        return;
    }
    for (const QPointer<QWidget>& widget : m_watched) {
        if (widget) {
            widget->removeEventFilter(this);
        }
    }
    m_watched = std::move(ancestors);
    for (const QPointer<QWidget>& widget : m_watched) {
        widget->installEventFilter(this);
    }
}

void EmbedHost::rescan()
{
    m_needsRescan = false;
    QTextDocument* document = m_controller->document();
    std::unordered_set<quint64> seen;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!fmt::isEmbed(format)) {
                continue;
            }
            // Each instance id has one view; a second character with the same id keeps only
            // the space it reserves.
            const quint64 id = fmt::embedInstanceId(format);
            if (!seen.insert(id).second) {
                continue;
            }
            const QString key = format.property(fmt::kEmbedKey).toString();
            const QString value = format.property(fmt::kEmbedValue).toString();
            const QString extra = format.property(fmt::kEmbedExtra).toString();
            auto [found, created] = m_slots.try_emplace(id);
            Slot& slot = found->second;
            if (created) {
                slot.id = id;
                slot.key = key;
                slot.valueText = value;
                slot.extraText = extra;
                // The cursor starts at 0 and is moved to the fragment below; from then on it
                // follows edits by itself.
                slot.cursor = QTextCursor(document);
            } else if (slot.key != key || slot.valueText != value || slot.extraText != extra) {
                // Another kind needs another builder, so the view goes at once. With only the
                // value or extra text changed it stays on screen, marked stale, until buildView
                // updates or replaces it.
                if (slot.key != key) {
                    dropView(slot);
                }
                slot.key = key;
                slot.valueText = value;
                slot.extraText = extra;
                slot.stale = true;
            }
            if (slot.cursor.position() != fragment.position()) {
                slot.cursor.setPosition(fragment.position());
            }
        }
    }
    // Slots whose id wasn't met belong to deleted embeds. An embed deleted and brought back
    // between two passes is met again and keeps its view.
    for (auto it = m_slots.begin(); it != m_slots.end();) {
        if (seen.contains(it->first)) {
            ++it;
        } else {
            dropView(it->second);
            it = m_slots.erase(it);
        }
    }
    // The list points into the slot map, so it is rebuilt after the erasing above; any other code
    // that erases slots must do the same.
    m_order.clear();
    m_order.reserve(m_slots.size());
    for (auto& [id, slot] : m_slots) {
        m_order.push_back(&slot);
    }
    std::sort(m_order.begin(), m_order.end(), [](const Slot* a, const Slot* b) {
        return a->cursor.position() < b->cursor.position();
    });
}

std::optional<std::pair<qreal, qreal>> EmbedHost::nearbySpan() const
{
    // Without a span nothing is built, and the pass counts as complete. The Show event of the
    // viewport or an ancestor schedules a pass later.
    if (!m_viewport->isVisible()) {
        return std::nullopt;
    }
    // The viewport's rectangle clipped by every ancestor up to the window: what of it can show.
    QRect shown = m_viewport->rect();
    for (const QWidget* ancestor = m_viewport->parentWidget(); ancestor && !shown.isEmpty();
         ancestor = ancestor->parentWidget()) {
        // Gives the ancestor's rectangle in viewport coordinates, so the intersections share one
        // system.
        shown &= QRect(m_viewport->mapFrom(ancestor, QPoint(0, 0)), ancestor->size());
        if (ancestor->isWindow()) {
            break;
        }
    }
    if (shown.isEmpty()) {
        return std::nullopt;
    }
    const qreal scroll = m_edit->verticalScrollBar()->value();
    // Adds a screenful on both sides. With 800 pixels shown from 0, no scroll and a window 900
    // high, the margin is 900 and the span runs from -900 to 1699.
    const qreal margin = std::max(shown.height(), m_viewport->window()->height());
    return std::pair(shown.top() + scroll - margin, shown.bottom() + scroll + margin);
}

std::vector<EmbedHost::Slot*> EmbedHost::nearbyMissing()
{
    std::vector<Slot*> missing;
    const std::optional<std::pair<qreal, qreal>> span = nearbySpan();
    if (!span || m_order.empty()) {
        return missing;
    }
    const QTextDocument* document = m_controller->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const auto box = [&](const Slot* slot) {
        return layout->blockBoundingRect(document->findBlock(slot->cursor.position()));
    };
    // Lines stand in document order: the first near one is found by halving.
    auto it = std::partition_point(m_order.begin(), m_order.end(), [&](const Slot* slot) {
        return box(slot).bottom() < span->first;
    });
    for (; it != m_order.end() && box(*it).top() <= span->second; ++it) {
        // An embed that no builder could read isn't tried again until its value changes and makes
        // it stale, or dropView clears the mark.
        if ((!(*it)->view && !(*it)->unbuildable) || (*it)->stale) {
            missing.push_back(*it);
        }
    }
    return missing;
}

bool EmbedHost::buildPass(const QElapsedTimer& clock)
{
    std::vector<Slot*> missing = nearbyMissing();
    if (missing.empty()) {
        m_missing = 0;
        return false;
    }
    // The embeds in sight come first.
    const QRect visible = m_edit->viewport()->visibleRegion().boundingRect();
    if (!visible.isEmpty()) {
        const int top = m_edit->cursorForPosition(visible.topLeft()).position();
        const int bottom = m_edit->cursorForPosition(visible.bottomRight()).position();
        // The stable partition keeps document order both among the embeds in sight and among the
        // rest.
        std::stable_partition(missing.begin(), missing.end(), [top, bottom](const Slot* slot) {
            return slot->cursor.position() >= top && slot->cursor.position() <= bottom;
        });
    }
    qsizetype built = 0;
    for (Slot* slot : missing) {
        // The first view is built even when the rescan used up the budget, so each pass gets
        // further.
        if (built > 0 && clock.elapsed() >= kBuildBudgetMs) {
            break;
        }
        buildView(*slot, availableWidth(slot->cursor.position()));
        // Polishing and measuring a new view cost as much as building it: both count in the
        // pass's budget.
        if (slot->view) {
            measure(*slot);
        }
        // A failed build counts too: its slot is marked unbuildable and doesn't return as missing,
        // so the passes come to an end.
        ++built;
    }
    // With 10 missing and 3 tried, 7 are left for the next pass.
    m_missing = qsizetype(missing.size()) - built;
    m_builtInPass = built;
    m_builtSinceComplete = m_builtSinceComplete || built > 0;
    // The views built change the heights around them: the next pass looks again at what is
    // near, until nothing near is missing.
    return m_missing > 0 || built > 0;
}

void EmbedHost::buildView(Slot& slot, int width)
{
    Q_UNUSED(width);
    ComposerEmbedContext context;
    context.controller = m_controller;
    context.key = slot.key;
    context.value = json::tryParse(slot.valueText.toUtf8());
    // Text that is no valid JSON reaches the builder as a null value, for which recordText gives
    // an empty string.
    if (context.value.is_discarded()) {
        context.value = nullptr;
    }
    const QPointer<EmbedHost> host(this);
    const quint64 id = slot.id;
    // A card may ask after the host is gone, so the function holds a guarded pointer and the id,
    // not the slot, and then answers -1.
    context.offset = [host, id]() -> qsizetype { return host ? host->offsetOf(id) : -1; };
    context.readOnly = m_edit->isReadOnly();

    // A view the fallback built is built again: its kind's builder may read the new value.
    if (slot.view && slot.stale && slot.builder && slot.builder != m_fallback.get() &&
        slot.builder->update(slot.view, context)) {
        slot.stale = false;
        // The new content may need another height at the same width; -1 makes measure ask again.
        slot.measuredWidth = -1;
        m_toMeasure.insert(slot.id);
        return;
    }
    dropView(slot);
    ComposerEmbedBuilder* builder = nullptr;
    BlockEmbedFrame* view = nullptr;
    for (const auto& candidate : m_builders) {
        if (candidate->key() == slot.key) {
            builder = candidate.get();
            view = builder->build(context);
            // The first builder of the kind decides. If it gives nothing, later ones with the same
            // key aren't asked and the fallback takes over.
            break;
        }
    }
    if (!view && m_fallback) {
        builder = m_fallback.get();
        view = builder->build(context);
    }
    // Cleared even if the build failed, or the slot would be listed as missing in each pass and
    // the passes would not end.
    slot.stale = false;
    slot.measuredWidth = -1;
    slot.unbuildable = !view;
    if (!view) {
        return;
    }
    // Stays hidden until place has given it a geometry, so it doesn't show at a wrong spot first.
    view->hide();
    view->setParent(m_edit->viewport());
    view->setOffset(slot.cursor.position());
    // The event filter tells views from the edit's ancestors by this property and finds the slot
    // through it.
    view->setProperty("embedInstanceId", QVariant::fromValue(slot.id));
    view->installEventFilter(this);
    slot.builder = builder;
    slot.view = view;
}

void EmbedHost::dropView(Slot& slot)
{
    if (slot.view) {
        slot.view->removeEventFilter(this);
        slot.view->hide();
        // Deleted from the event loop, so code of the card that is still running can finish. The
        // slot keeps its height, so the text doesn't jump while a new view is built.
        slot.view->deleteLater();
    }
    slot.view = nullptr;
    slot.builder = nullptr;
    slot.measuredWidth = -1;
    slot.unbuildable = false;
}

void EmbedHost::measure(Slot& slot)
{
    const int position = slot.cursor.position();
    const int width = availableWidth(position);
    // The height is asked once per width. Callers that need it anew set measuredWidth to -1 first.
    if (slot.measuredWidth == width) {
        return;
    }
    slot.measuredWidth = width;
    const int height = std::max(1, slot.view->heightForWidth(width));
    if (height == slot.height) {
        return;
    }
    slot.height = height;
    // Collects one range for the whole pass, with -1 as empty: changes at 40 and then 12 give 12
    // to 41, laid out once in layoutDirty.
    m_dirtyFrom = m_dirtyFrom < 0 ? position : std::min(m_dirtyFrom, position);
    m_dirtyTo = std::max(m_dirtyTo, position + 1);
}

void EmbedHost::remeasure()
{
    const qreal textWidth = m_controller->document()->textWidth();
    if (textWidth != m_measuredTextWidth) {
        m_measuredTextWidth = textWidth;
        m_measureAll = true;
    }
    if (m_measureAll) {
        m_measureAll = false;
        m_toMeasure.clear();
        // Cheap for most slots, as measure returns early where the width is unchanged.
        for (auto& [id, slot] : m_slots) {
            if (slot.view) {
                measure(slot);
            }
        }
    } else {
        // The set is emptied before the loop, so an id added while a view is measured goes into
        // the new set and doesn't disturb the iteration.
        for (const quint64 id : std::exchange(m_toMeasure, {})) {
            const auto found = m_slots.find(id);
            if (found != m_slots.end() && found->second.view) {
                measure(found->second);
            }
        }
    }
    layoutDirty();
}

void EmbedHost::layoutDirty()
{
    if (m_dirtyFrom < 0) {
        return;
    }
    // Taken before the layout changes, because keepAnchor compares the block's old top with its
    // new one.
    const std::optional<ScrollAnchor> anchor = scrollAnchor();
    // Lays out the characters whose height changed, and what lies between them.
    m_controller->document()->markContentsDirty(m_dirtyFrom, m_dirtyTo - m_dirtyFrom);
    placeFrom(m_dirtyFrom);
    m_dirtyFrom = -1;
    m_dirtyTo = -1;
    if (anchor) {
        keepAnchor(*anchor);
    }
}

std::optional<EmbedHost::ScrollAnchor> EmbedHost::scrollAnchor() const
{
    if (!m_viewport->isVisible()) {
        return std::nullopt;
    }
    QAbstractScrollArea* area = nullptr;
    for (QWidget* ancestor = m_edit->parentWidget(); ancestor;
         ancestor = ancestor->isWindow() ? nullptr : ancestor->parentWidget()) {
        auto* candidate = qobject_cast<QAbstractScrollArea*>(ancestor);
        // Looks for a scroll area around the edit that scrolls it as a part of its page; the
        // edit's own scrolling isn't meant here.
        if (candidate && candidate->viewport()->isAncestorOf(m_edit)) {
            area = candidate;
            break;
        }
    }
    if (!area) {
        return std::nullopt;
    }
    // The top of what the area shows, in the document; a change below it moves nothing the
    // reader looks at, and neither does one when the edit begins below it.
    const qreal top = m_viewport->mapFrom(area->viewport(), QPoint(0, 0)).y() +
                      m_edit->verticalScrollBar()->value();
    if (top <= 0) {
        return std::nullopt;
    }
    QTextDocument* document = m_controller->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const int position = layout->hitTest(QPointF(0, top), Qt::FuzzyHit);
    // A hit test that finds nothing gives -1, which becomes the first block.
    const QTextBlock block = document->findBlock(std::max(0, position));
    if (!block.isValid()) {
        return std::nullopt;
    }
    return ScrollAnchor{area, block, layout->blockBoundingRect(block).top()};
}

void EmbedHost::keepAnchor(const ScrollAnchor& anchor)
{
    if (!anchor.area || !anchor.block.isValid()) {
        return;
    }
    // If cards above grew by 60 pixels, the block's top goes from 1200 to 1260 and the area has to
    // scroll down by 60 for the reader to see the same text.
    const qreal moved =
        m_controller->document()->documentLayout()->blockBoundingRect(anchor.block).top() -
        anchor.top;
    const int shift = qRound(moved);
    if (shift == 0) {
        return;
    }
    // Connected once per area; repeated calls for the same one only add to the pending shift.
    if (m_shiftArea != anchor.area) {
        if (m_shiftArea) {
            disconnect(m_shiftArea->verticalScrollBar(), nullptr, this, nullptr);
        }
        m_shiftArea = anchor.area;
        // The edit grows with its document at once, the area's range after it, once the
        // page's layout has taken the new height: what was left is scrolled then, or dropped.
        connect(m_shiftArea->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
            scrollPendingShift();
            m_pendingShift = 0;
        });
        // A scroll of the reader's own ends what was pending.
        connect(m_shiftArea->verticalScrollBar(), &QScrollBar::actionTriggered, this,
                [this] { m_pendingShift = 0; });
    }
    m_pendingShift += shift;
    scrollPendingShift();
}

void EmbedHost::scrollPendingShift()
{
    if (!m_shiftArea || m_pendingShift == 0) {
        return;
    }
    QScrollBar* bar = m_shiftArea->verticalScrollBar();
    const int before = bar->value();
    // At value 900 with a maximum of 940, a pending 60 scrolls by 40 and leaves 20 for when the
    // range grows. setValue doesn't emit actionTriggered, so this scroll doesn't clear the rest.
    bar->setValue(std::clamp(before + m_pendingShift, bar->minimum(), bar->maximum()));
    m_pendingShift -= bar->value() - before;
    // Only a range that grows can take more; nothing lies above the area's start.
    if (m_pendingShift < 0) {
        m_pendingShift = 0;
    }
}

void EmbedHost::place()
{
    QTextDocument* document = m_controller->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const QPoint scroll(m_edit->horizontalScrollBar()->value(),
                        m_edit->verticalScrollBar()->value());
    if (scroll != m_placedScroll) {
        m_placedScroll = scroll;
        m_placeFrom = 0;
    }
    // What lies before the first change stands where it stood: a pass that built cards at the
    // end of a long document places those, not every card above them again.
    const int from = m_placeFrom <= 0 || m_placeFrom == std::numeric_limits<int>::max()
                         ? m_placeFrom
                         : document->findBlock(m_placeFrom).position();
    m_placeFrom = std::numeric_limits<int>::max();
    for (auto& [id, slot] : m_slots) {
        if (!slot.view) {
            continue;
        }
        const int position = slot.cursor.position();
        if (position < from && !slot.view->isHidden()) {
            continue;
        }
        const QTextBlock block = document->findBlock(position);
        const QRectF box = layout->blockBoundingRect(block);
        QPointF at = box.topLeft();
        if (const QTextLayout* lines = block.layout()) {
            // The line is looked up by the position inside its block. Without a valid line the
            // view stands at the block's top left corner.
            const QTextLine line = lines->lineForTextPosition(position - block.position());
            if (line.isValid()) {
                at += QPointF(line.cursorToX(position - block.position()), line.y());
            }
        }
        // The layout gives document coordinates; taking off the scroll turns them into those of
        // the viewport, the view's parent.
        const QRect geometry(at.toPoint() - scroll,
                             QSize(std::max(0, slot.measuredWidth), slot.height));
        if (slot.view->geometry() != geometry) {
            slot.view->setGeometry(geometry);
        }
        slot.view->setOffset(position);
        if (slot.view->isHidden()) {
            slot.view->show();
        }
    }
}

void EmbedHost::placeFrom(int position)
{
    // Keeps the earliest change until the next place: calls with 50 and then 20 leave 20.
    m_placeFrom = std::min(m_placeFrom, std::max(0, position));
}

void EmbedHost::showSelection()
{
    const ComposerSelection selection = m_controller->selection();
    const bool ranged = selection.isValid() && !selection.isCollapsed();
    for (auto& [id, slot] : m_slots) {
        if (slot.view) {
            const qsizetype position = slot.cursor.position();
            // The end is exclusive: a selection from 3 to 5 tints the embeds at 3 and 4, not one
            // at 5. A mere caret tints none.
            slot.view->setSelected(ranged && position >= selection.start() &&
                                   position < selection.end());
        }
    }
}

bool EmbedHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport) {
        if (event->type() == QEvent::Resize) {
            // A new size can wrap the text anew, so the views are placed from the start.
            placeFrom(0);
            scheduleSync();
        } else if (event->type() == QEvent::Show) {
            scheduleSync();
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::ParentChange:
        // The edit or one around it moved, changed size or showed: other embeds may be near.
        if (!watched->property("embedInstanceId").isValid()) {
            scheduleSync();
            return false;
        }
        break;
    default:
        break;
    }
    if (event->type() == QEvent::LayoutRequest) {
        // A view that changed its content may have changed its height.
        const auto found = m_slots.find(watched->property("embedInstanceId").toULongLong());
        // An ancestor has no id and looks up 0, and a dropped view may share its id with its
        // successor; comparing the widget rules out both.
        if (found != m_slots.end() && found->second.view == watched) {
            found->second.measuredWidth = -1;
            m_toMeasure.insert(found->first);
            scheduleSync();
        }
    }
    return false;
}
