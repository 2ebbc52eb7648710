/*
 * Keeps an editable document in a QTextDocument and converts it to and from deltas, with block
 * formats holding line attributes and one object character standing for each embed. Text and embed
 * edits build a delta and go through one replace routine, which removes, inserts, gives block
 * embeds their own lines, regroups lists, sets the selection, notes the undo carets and notifies.
 * Changes run inside a scoped own edit, whose depth counter tells the change handler that the
 * controller itself is editing. Reads walk blocks and fragments with caches keyed by format index,
 * which loading empties along with the document.
 */
#include "viewModels/composer/composer_document_controller.h"

#include "models/composer/quill_embed_keys.h"
#include "viewModels/composer/composer_delta_clipboard.h"
#include "viewModels/composer/composer_document_format.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextList>
#include <QTextOption>

#include <atomic>
#include <set>

namespace fmt = composer_document_format;

namespace {

// Instance ids are unique in the whole program, so that a cut embed pasted into another
// document of the same run keeps its id.
std::atomic<quint64> g_lastInstanceId{0};

// Every item added to a QTextList touches all its items, so a long run of list lines is held as
// several lists of a bounded size. Bullets look the same either way; numbered lines count on
// through their one list, so theirs may grow much longer: building a list costs about the
// square of its length, a few milliseconds at this bound.
constexpr int kMaxListItems = 100;
constexpr int kMaxNumberedListItems = 1000;

// Counting starts at 1, which leaves 0 free to mean that no id was given.
quint64 nextInstanceId()
{
    return ++g_lastInstanceId;
}

// Gives callers an object they can add keys to or erase keys from, even where the attributes are
// null.
Json attributesObject(const Json& attributes)
{
    return attributes.is_object() ? attributes : Json::object();
}

// Splits attributes in two: line keys go into moved and the rest is returned. A key already in
// moved keeps its value, so when two runs of a line disagree the earlier one wins: header 1 on the
// first run and header 2 on the second leave header 1.
Json withoutLineKeys(const Json& attributes, Json& moved)
{
    if (!attributes.is_object()) {
        return nullptr;
    }
    Json kept = Json::object();
    for (const auto& [key, value] : attributes.items()) {
        if (fmt::isLineAttribute(key)) {
            if (!moved.contains(key)) {
                moved[key] = value;
            }
        } else {
            kept[key] = value;
        }
    }
    return kept;
}

// Text as the document holds it, and line attributes carried by other characters moved to
// the line's break (the break's own values win).
QuillDelta prepareContent(const QuillDelta& content)
{
    std::vector<QuillOp> ops;
    ops.reserve(content.ops().size());
    // Line keys met since the last break. They outlive a single operation, because one line may be
    // spread over several.
    Json moved = Json::object();
    for (const QuillOp& op : content.ops()) {
        if (op.isEmbed()) {
            QuillOp embed = op;
            embed.setAttributes(withoutLineKeys(op.attributes(), moved));
            ops.push_back(std::move(embed));
            continue;
        }
        const QString text = fmt::documentText(op.text());
        const bool hasLineKeys =
            op.attributes().is_object() &&
            std::any_of(op.attributes().items().begin(), op.attributes().items().end(),
                        [](const auto& item) { return fmt::isLineAttribute(item.key()); });
        // An operation without line keys of its own still has to be cut up when moved holds some,
        // as a break inside it may be the one that takes them.
        if (!hasLineKeys && moved.empty()) {
            // Nothing moves: the operation stays whole.
            ops.push_back(QuillOp::text(text, op.attributes()));
            continue;
        }
        qsizetype from = 0;
        // With header 1 on "a\nb", the loop gives "a" without it, a break carrying header 1, and
        // "b" without it, the key again waiting in moved for the next break. After a trailing
        // break from equals the size, the search finds nothing and the loop ends.
        while (from <= text.size()) {
            const qsizetype breakAt = text.indexOf(u'\n', from);
            const qsizetype end = breakAt < 0 ? text.size() : breakAt;
            if (end > from) {
                ops.push_back(QuillOp::text(text.mid(from, end - from),
                                            withoutLineKeys(op.attributes(), moved)));
            }
            if (breakAt < 0) {
                break;
            }
            Json line = attributesObject(op.attributes());
            for (const auto& [key, value] : moved.items()) {
                if (!line.contains(key)) {
                    line[key] = value;
                }
            }
            // Emptied at each break, so that one line's keys do not reach the next line.
            moved = Json::object();
            ops.push_back(QuillOp::text(QStringLiteral("\n"), std::move(line)));
            from = breakAt + 1;
        }
    }
    // Line keys of a last piece that has no break are dropped here, so a fragment put into a line
    // does not change that line's format.
    return QuillDelta(std::move(ops));
}

// Decides whether a line's text needs new character formats. Only the header value and the
// presence of a code-block count: a changed list or indent, or another code-block value, leaves
// the text as it is.
bool sameLook(const Json& a, const Json& b)
{
    return json::member(a, "header") == json::member(b, "header") &&
           json::member(a, "code-block").is_null() == json::member(b, "code-block").is_null();
}

bool isBlockEmbedFormat(const QTextCharFormat& format)
{
    return fmt::isEmbed(format) &&
           quill_embed_keys::isBlockEmbedKey(format.property(fmt::kEmbedKey).toString());
}

// Gives an invalid fragment for the position of a line break, because the fragments of a block
// cover its text only. Callers test for that.
QTextFragment fragmentAt(const QTextBlock& block, qsizetype position)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(int(position))) {
            return fragment;
        }
    }
    return {};
}

// Keeps the keys that both sides hold with equal values. Applied run after run it leaves what they
// all share: bold and italic with bold alone gives bold.
Json intersect(const Json& shared, const Json& attributes)
{
    Json result = Json::object();
    for (const auto& [key, value] : shared.items()) {
        if (attributes.is_object() && attributes.contains(key) && attributes[key] == value) {
            result[key] = value;
        }
    }
    return result;
}

} // namespace

// One edit of the controller's own: an edit block (joined to the previous one when asked),
// during which the document's change signals are not taken for the editor's edits. The block
// is opened by a cursor at the edit's place: undoing it puts the caret back there.
class ComposerDocumentController::OwnEdit {
public:
    // The undo step is noted before the edit block opens, because it records where the history
    // stands at that moment. Inside another own edit the step is already noted, and inside a group
    // openEditGroup notes it at the group's first edit.
    OwnEdit(ComposerDocumentController& owner, qsizetype place, bool join = false)
        : m_owner(owner)
        , m_cursor(owner.m_document.get())
    {
        if (m_owner.m_ownEditDepth == 0 && m_owner.m_groupDepth == 0) {
            m_owner.beginUndoStep(place, join);
        }
        ++m_owner.m_ownEditDepth;
        m_owner.openEditGroup(place, join);
        if (join) {
            // The change becomes part of the last undo step, which is how the letters of a word
            // are undone together.
            m_cursor.joinPreviousEditBlock();
        } else {
            m_cursor.setPosition(int(m_owner.clampOffset(place)));
            m_cursor.beginEditBlock();
        }
    }
    ~OwnEdit()
    {
        // Closing the outermost block makes the document emit contentsChanged, so the depth may
        // only be lowered afterwards; otherwise the handler would take the change for the
        // editor's.
        m_cursor.endEditBlock();
        --m_owner.m_ownEditDepth;
    }
    // A copy would close the edit block and lower the depth a second time.
    OwnEdit(const OwnEdit&) = delete;
    OwnEdit& operator=(const OwnEdit&) = delete;

    // Edit blocks belong to the document, not to the cursor, so changes that helpers make through
    // cursors of their own during this edit fall into the same undo step.
    QTextCursor& cursor() { return m_cursor; }

private:
    ComposerDocumentController& m_owner;
    QTextCursor m_cursor;
};

// The tracker is built on the document, so the document member has to be initialized before it.
ComposerDocumentController::ComposerDocumentController(QObject* parent)
    : ChangeNotifier(parent)
    , m_document(std::make_unique<QTextDocument>())
    , m_tracker(m_document.get())
{
    m_document->setDocumentMargin(0);
    // Lines run left to right, as in the forum's web editor. Left to find out by itself, the
    // layout reads the text of every line below an edit for its direction, on every key.
    QTextOption option = m_document->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    m_document->setDefaultTextOption(option);
    connect(m_document.get(), &QTextDocument::contentsChanged, this, [this] {
        if (m_ownEditDepth > 0) {
            return;
        }
        // An edit of the editor's own: the selection follows the text.
        if (m_selection.isValid()) {
            // A QTextCursor moves along with changes around it, so the tracker already holds the
            // shifted ends of the selection.
            m_selection.base = m_tracker.anchor();
            m_selection.extent = m_tracker.position();
        }
        // No caret equals -1, so the next typed text starts an undo step of its own instead of
        // joining the last one.
        m_typingEnd = -1;
        // The editor's own step has no carets noted; later ones are gone from the history.
        m_undoCarets.erase(m_undoCarets.lower_bound(m_document->availableUndoSteps()),
                           m_undoCarets.end());
        notify();
    });
    connect(m_document.get(), &QTextDocument::undoAvailable, this,
            &ComposerDocumentController::canUndoChanged);
    connect(m_document.get(), &QTextDocument::redoAvailable, this,
            &ComposerDocumentController::canRedoChanged);
}

ComposerDocumentController::~ComposerDocumentController() = default;

void ComposerDocumentController::dispose()
{
    ChangeNotifier::dispose();
}

void ComposerDocumentController::notify()
{
    notifyListeners();
}

// --- Loading and reading -------------------------------------------------------------------

void ComposerDocumentController::setDelta(const Json& operations,
                                          std::optional<ComposerSelection> selection)
{
    setDelta(QuillDelta::fromJson(operations), selection);
}

void ComposerDocumentController::setDelta(const QuillDelta& delta,
                                          std::optional<ComposerSelection> selection)
{
    // The code below needs at least one operation here, the last being text that ends with a line
    // break.
    QuillDelta content = prepareContent(delta).canonical();
    // The last line break is the document's own end.
    std::vector<QuillOp>& ops = content.ops();
    const Json finalLine = ops.back().attributes();
    const QString lastText = ops.back().text();
    // A QTextDocument has a last block even when empty, and the end of that block stands for the
    // final break. Inserting the break as well would add an empty line, so "a\n" goes in as "a"
    // and the break's attributes are set on the last block afterwards.
    if (lastText.size() > 1) {
        ops.back() = QuillOp::text(lastText.left(lastText.size() - 1), ops.back().attributes());
    } else {
        ops.pop_back();
    }

    ++m_ownEditDepth;
    // Switching undo off also discards the existing history, so a load cannot be undone back into
    // the previous content.
    m_document->setUndoRedoEnabled(false);
    m_document->clear();
    // Clearing the document starts its format table anew, so an old index may now stand for a
    // different format.
    m_inlineCache.clear();
    m_lineCache.clear();
    m_embedCache.clear();
    QTextCursor cursor(m_document.get());
    // One edit block: cursors skip their layout work until it ends.
    cursor.beginEditBlock();
    insertContent(cursor, content, {});
    setLineAttributes(m_document->lastBlock(), finalLine);
    // Splitting comes before the lists are built, because it can add lines that belong in them.
    separateBlockEmbeds(0, lastPosition());
    relist(0, lastPosition());
    cursor.endEditBlock();
    m_document->setUndoRedoEnabled(true);
    --m_ownEditDepth;

    // Cleared here as well, since setSelectionInternal drops it only when the selection really
    // changes.
    m_pendingStyle = nullptr;
    m_typingEnd = -1;
    m_undoCarets.clear();
    m_undoStepOpen = false;
    setSelectionInternal(selection.value_or(ComposerSelection::collapsed(0)));
    notify();
}

// The count includes the final line break, so an empty document has length 1.
qsizetype ComposerDocumentController::length() const
{
    return m_document->characterCount();
}

// The offset of the final line break, which is also the furthest place for the caret: 0 in an
// empty document.
qsizetype ComposerDocumentController::lastPosition() const
{
    return m_document->characterCount() - 1;
}

QChar ComposerDocumentController::characterAt(qsizetype offset) const
{
    return m_document->characterAt(int(offset));
}

// Each block adds its text and one break, and an embed stays in as its object character, so an
// index into this string is also a document offset.
QString ComposerDocumentController::plainText() const
{
    QString text;
    text.reserve(length());
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        text += block.text();
        text += u'\n';
    }
    return text;
}

QuillDelta ComposerDocumentController::delta() const
{
    return range(0, length(), nullptr);
}

// A reversed range comes out empty, because the end is clamped to no less than the start.
QuillDelta ComposerDocumentController::deltaBetween(qsizetype start, qsizetype end) const
{
    start = std::clamp<qsizetype>(start, 0, length());
    return range(start, std::clamp<qsizetype>(end, start, length()), nullptr);
}

// Formats never change under their index, so what a format stands for is read once.
const Json& ComposerDocumentController::cachedInlineAttributes(int index,
                                                               const QTextFormat& format) const
{
    auto found = m_inlineCache.find(index);
    if (found == m_inlineCache.end()) {
        found = m_inlineCache.emplace(index, fmt::inlineAttributes(format)).first;
    }
    return found->second;
}

const Json& ComposerDocumentController::cachedLineAttributes(const QTextBlock& block) const
{
    // The index is read anew on each call: once a line's format is changed its block has another
    // index, so the entry of the old format is not mistaken for it.
    const int index = block.blockFormatIndex();
    auto found = m_lineCache.find(index);
    if (found == m_lineCache.end()) {
        found = m_lineCache.emplace(index, fmt::lineAttributes(block.blockFormat())).first;
    }
    return found->second;
}

const QuillOp& ComposerDocumentController::cachedEmbed(int index,
                                                       const QTextCharFormat& format) const
{
    auto found = m_embedCache.find(index);
    if (found == m_embedCache.end()) {
        found = m_embedCache.emplace(index, fmt::embedOp(format)).first;
    }
    return found->second;
}

// The operations of a range in canonical form: adjacent texts with equal formats merged.
QuillDelta ComposerDocumentController::range(qsizetype start, qsizetype end,
                                             std::vector<quint64>* instanceIds) const
{
    std::vector<QuillOp> ops;
    QString pending;
    // Points into the attribute caches, so their entries must keep their address while later
    // fragments add new ones.
    const Json* pendingAttributes = nullptr;
    const auto flush = [&] {
        if (!pending.isEmpty()) {
            ops.push_back(QuillOp::text(pending, *pendingAttributes));
            pending.clear();
        }
    };
    const auto append = [&](const QString& text, const Json& attributes) {
        // Compared by value, not by address: a plain line's text and its break come from different
        // caches, yet with equal attributes they form one operation, as in "ab\ncd\n".
        if (!pending.isEmpty() && *pendingAttributes != attributes) {
            flush();
        }
        pending += text;
        pendingAttributes = &attributes;
    };
    for (QTextBlock block = m_document->findBlock(int(start));
         block.isValid() && block.position() < end; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const qsizetype from = std::max<qsizetype>(fragment.position(), start);
            const qsizetype to = std::min<qsizetype>(fragment.position() + fragment.length(), end);
            if (from >= to) {
                continue;
            }
            const QTextCharFormat format = fragment.charFormat();
            if (fmt::isEmbed(format)) {
                flush();
                const QuillOp& embed = cachedEmbed(fragment.charFormatIndex(), format);
                // Neighbouring characters with the same format make up one fragment, so a fragment
                // can stand for several embeds. Each gets its own operation and its own entry in
                // the id list.
                for (qsizetype i = from; i < to; ++i) {
                    ops.push_back(embed);
                    if (instanceIds) {
                        instanceIds->push_back(fmt::embedInstanceId(format));
                    }
                }
                continue;
            }
            append(fmt::documentText(
                       QStringView(fragment.text()).mid(from - fragment.position(), to - from)),
                   cachedInlineAttributes(fragment.charFormatIndex(), format));
        }
        // The length of a block counts its break: three characters starting at 10 give length 4
        // and a break at 13. The break is read only when that offset lies inside the range.
        const qsizetype lineEnd = block.position() + block.length() - 1;
        if (lineEnd >= start && lineEnd < end) {
            append(QStringLiteral("\n"), cachedLineAttributes(block));
        }
    }
    flush();
    return QuillDelta(std::move(ops));
}

std::vector<ComposerEmbed> ComposerDocumentController::embeds() const
{
    std::vector<ComposerEmbed> result;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!fmt::isEmbed(format)) {
                continue;
            }
            const QuillOp op = fmt::embedOp(format);
            for (int i = 0; i < fragment.length(); ++i) {
                result.push_back({fragment.position() + i, op.embedKey(), op.embedValue(),
                                  fmt::embedInstanceId(format),
                                  quill_embed_keys::isBlockEmbedKey(op.embedKey())});
            }
        }
    }
    return result;
}

// Gives none for offsets outside the text, for line breaks and for ordinary characters.
std::optional<ComposerEmbed> ComposerDocumentController::embedAt(qsizetype offset) const
{
    if (offset < 0 || offset >= lastPosition()) {
        return std::nullopt;
    }
    const QTextFragment fragment = fragmentAt(m_document->findBlock(int(offset)), offset);
    if (!fragment.isValid() || !fmt::isEmbed(fragment.charFormat())) {
        return std::nullopt;
    }
    const QuillOp op = fmt::embedOp(fragment.charFormat());
    return ComposerEmbed{offset, op.embedKey(), op.embedValue(),
                         fmt::embedInstanceId(fragment.charFormat()),
                         quill_embed_keys::isBlockEmbedKey(op.embedKey())};
}

std::optional<qsizetype> ComposerDocumentController::firstEmbedOffset(QLatin1StringView key) const
{
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // The key is read straight from the format, which saves building an operation for each
            // embed passed over.
            if (fmt::isEmbed(format) && format.property(fmt::kEmbedKey).toString() == key) {
                return fragment.position();
            }
        }
    }
    return std::nullopt;
}

bool ComposerDocumentController::isBlockEmbedAt(qsizetype offset) const
{
    // The character test is a quick filter: the line's fragments are walked only where an object
    // character stands.
    if (offset < 0 || offset >= lastPosition() || characterAt(offset) != fmt::kObjectCharacter) {
        return false;
    }
    const QTextFragment fragment = fragmentAt(m_document->findBlock(int(offset)), offset);
    return fragment.isValid() && isBlockEmbedFormat(fragment.charFormat());
}

// Accepts any offset in the line and gives the embed's offset, or -1. Length 2 means one character
// and the break, so the embed must be alone on its line. The keys and the caret moves below use
// this to treat such a line as one unit.
qsizetype ComposerDocumentController::blockEmbedLineAt(qsizetype offset) const
{
    const QTextBlock block = m_document->findBlock(int(offset));
    if (!block.isValid() || block.length() != 2 || !isBlockEmbedAt(block.position())) {
        return -1;
    }
    return block.position();
}

// --- Selection -----------------------------------------------------------------------------

qsizetype ComposerDocumentController::clampOffset(qsizetype offset) const
{
    offset = std::clamp<qsizetype>(offset, 0, lastPosition());
    // An offset between the halves of a surrogate pair moves back to its start: for a pair at 4
    // and 5, offset 5 becomes 4. Edits and carets then do not cut a character in two.
    if (offset > 0 && characterAt(offset - 1).isHighSurrogate() &&
        characterAt(offset).isLowSurrogate()) {
        --offset;
    }
    return offset;
}

void ComposerDocumentController::setSelection(const ComposerSelection& selection)
{
    setSelectionInternal(selection);
    notify();
}

// Leaves notifying to the caller, so that an edit can report its new text and its new selection in
// one go.
void ComposerDocumentController::setSelectionInternal(const ComposerSelection& selection)
{
    const ComposerSelection before = m_selection;
    if (!selection.isValid()) {
        // The tracker may stay behind here, as the change handler reads it only while the
        // selection is valid.
        m_selection = {-1, -1, selection.affinity};
    } else {
        m_selection = {clampOffset(selection.base), clampOffset(selection.extent),
                       selection.affinity};
        // The first call sets the tracker's anchor to the base and the second moves only its
        // position to the extent, matching how the change handler reads them back.
        m_tracker.setPosition(int(m_selection.base));
        m_tracker.setPosition(int(m_selection.extent), QTextCursor::KeepAnchor);
    }
    if (!(before == m_selection)) {
        // A style chosen at a bare caret waits for text typed at that place, so moving away
        // discards it.
        m_pendingStyle = nullptr;
    }
}

// --- Edits ---------------------------------------------------------------------------------

Json ComposerDocumentController::inlineAttributesBefore(qsizetype offset) const
{
    const QTextBlock block = m_document->findBlock(int(offset));
    // At the start of a line nothing is taken over, since the character before belongs to the line
    // above.
    if (offset <= block.position()) {
        return nullptr;
    }
    const QTextFragment fragment = fragmentAt(block, offset - 1);
    // Text after an embed likewise starts without a style.
    if (!fragment.isValid() || fmt::isEmbed(fragment.charFormat())) {
        return nullptr;
    }
    Json attributes = cachedInlineAttributes(fragment.charFormatIndex(), fragment.charFormat());
    // A link ends where its text ends: text typed after it is no part of it.
    if (attributes.is_object() && attributes.contains("link")) {
        const QTextFragment next = fragmentAt(block, offset);
        const Json nextAttributes =
            next.isValid() ? cachedInlineAttributes(next.charFormatIndex(), next.charFormat())
                           : Json();
        // With a link on "ab", a caret between the letters finds the same link on both sides and
        // keeps it. After the "b" the next fragment is missing or carries something else, and the
        // link is removed from the copy.
        if (json::member(nextAttributes, "link") != attributes["link"]) {
            attributes.erase("link");
        }
    }
    return attributes;
}

void ComposerDocumentController::replace(qsizetype index, qsizetype length, const QString& text,
                                         std::optional<ComposerSelection> after)
{
    const qsizetype start = clampOffset(index);
    // A negative length counts as 0, and the end does not fall before the start.
    const qsizetype end = std::max(start, clampOffset(index + std::max<qsizetype>(length, 0)));
    Json inlineAttributes = inlineAttributesBefore(start);
    // The waiting style counts only for an edit at the bare caret where it was chosen. A null in
    // it takes away an inherited attribute, which is how bold can be switched off in the middle of
    // bold text.
    if (m_pendingStyle.is_object() && m_selection.isCollapsed() && m_selection.extent == start) {
        inlineAttributes = attributesObject(inlineAttributes);
        for (const auto& [key, value] : m_pendingStyle.items()) {
            if (value.is_null()) {
                inlineAttributes.erase(key);
            } else {
                inlineAttributes[key] = value;
            }
        }
    }
    // New breaks take the attributes of the line that holds the end of the range, since that
    // line's break survives the edit. Typing "x\ny" into a list item therefore makes two items.
    const Json lineAttributes = cachedLineAttributes(m_document->findBlock(int(end)));
    std::vector<QuillOp> ops;
    const QString clean = fmt::documentText(text);
    if (inlineAttributes == lineAttributes) {
        // Its line breaks carry what its text carries: one operation.
        ops.push_back(QuillOp::text(clean, inlineAttributes));
        applyReplace(start, end - start, QuillDelta(std::move(ops)), {}, after);
        return;
    }
    // Text and breaks need different attributes, so they become separate operations: "a\nb" gives
    // three.
    qsizetype from = 0;
    while (from <= clean.size()) {
        const qsizetype breakAt = clean.indexOf(u'\n', from);
        const qsizetype stop = breakAt < 0 ? clean.size() : breakAt;
        if (stop > from) {
            ops.push_back(QuillOp::text(clean.mid(from, stop - from), inlineAttributes));
        }
        if (breakAt < 0) {
            break;
        }
        ops.push_back(QuillOp::text(QStringLiteral("\n"), lineAttributes));
        from = breakAt + 1;
    }
    applyReplace(start, end - start, QuillDelta(std::move(ops)), {}, after);
}

void ComposerDocumentController::replace(qsizetype index, qsizetype length,
                                         const QuillDelta& content,
                                         std::optional<ComposerSelection> after)
{
    const qsizetype start = clampOffset(index);
    const qsizetype end = std::max(start, clampOffset(index + std::max<qsizetype>(length, 0)));
    // No ids are passed on, so each embed in the content receives a new one.
    applyReplace(start, end - start, prepareContent(content), {}, after);
}

bool ComposerDocumentController::replaceEmbed(qsizetype offset, const QuillOp& embed,
                                              std::optional<ComposerSelection> after)
{
    const std::optional<ComposerEmbed> current = embedAt(offset);
    if (!current || !embed.isEmbed()) {
        return false;
    }
    // The new embed takes over the instance id of the old one, where an ordinary replace would
    // give it a new id.
    applyReplace(offset, 1, prepareContent(QuillDelta({embed})), {current->instanceId}, after);
    return true;
}

// The shared path of the text, embed, key and paste edits. Callers pass offsets already inside the
// document, and content whose line keys sit on its breaks. The steps depend on their order: lines
// are joined, filled, split around block embeds and only then grouped into lists.
void ComposerDocumentController::applyReplace(qsizetype index, qsizetype length,
                                              const QuillDelta& content,
                                              const std::vector<quint64>& instanceIds,
                                              std::optional<ComposerSelection> after)
{
    const bool join = m_joinNextEdit;
    // Reset at once, so a request to join holds for one edit only.
    m_joinNextEdit = false;
    // Made outside the scope below, because the resulting caret is needed after the edit's own
    // cursor is gone.
    QTextCursor caret(m_document.get());
    {
        OwnEdit edit(*this, editPlace(index, index + length), join);
        QTextCursor& cursor = edit.cursor();
        const qsizetype end = index + length;
        const int blocksBefore = m_document->blockCount();
        const QTextBlock endBlock = m_document->findBlock(int(end));
        const bool joinsLines = m_document->findBlock(int(index)) != endBlock;
        // Read before the removal, which may take this block away.
        const Json endLine = cachedLineAttributes(endBlock);
        if (length > 0) {
            cursor.setPosition(int(index));
            cursor.setPosition(int(end), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        if (joinsLines) {
            // In a delta a line's attributes sit on its break, and the break that survives is that
            // of the last line touched. Removing the break between a heading and a list item must
            // therefore leave a list item.
            setLineAttributes(m_document->findBlock(int(index)), endLine);
        }
        cursor.setPosition(int(index));
        insertContent(cursor, content, instanceIds);
        caret.setPosition(cursor.position());
        // Breaks added in front of the caret move it, one added exactly at it does not. An embed
        // put between "ab" and "cd" has the caret at 3; the break before the embed moves it to 4,
        // and the break after the embed goes in at 4 and leaves it there, right behind the embed.
        caret.setKeepPositionOnInsert(true);
        separateBlockEmbeds(index, caret.position());
        // Lists change only where lines were made or joined.
        if (joinsLines || m_document->blockCount() != blocksBefore) {
            relist(index, caret.position());
        }
    }
    m_typingEnd = -1;
    setSelectionInternal(after.value_or(ComposerSelection::collapsed(caret.position())));
    m_pendingStyle = nullptr;
    // Comes after the selection is set, because the step notes its extent as the caret to return
    // to on redo.
    endUndoStep();
    notify();
}

void ComposerDocumentController::insertLineBreak()
{
    if (!m_selection.isValid()) {
        return;
    }
    if (m_selection.isCollapsed()) {
        const qsizetype caret = m_selection.extent;
        const QTextBlock line = m_document->findBlock(int(caret));
        const Json lineAttributes = cachedLineAttributes(line);
        // An empty list item or quote line leaves its list or quote.
        if (line.length() <= 1) {
            // The list is tried first, so an empty line with both attributes leaves its list on
            // one press and its quote on the next.
            for (const char* key : {"list", "blockquote"}) {
                if (!json::member(lineAttributes, key).is_null()) {
                    format(caret, 0, QString::fromLatin1(key), Json());
                    return;
                }
            }
        }
        // The end of a heading starts a plain line.
        if (caret == line.position() + line.length() - 1 &&
            !json::member(lineAttributes, "header").is_null()) {
            // The break and the format change make one undo step. After the insertion the caret is
            // on the new line, so only that line loses the header.
            beginEditGroup();
            insertText(QStringLiteral("\n"));
            format(m_selection.extent, 0, QStringLiteral("header"), Json());
            endEditGroup();
            return;
        }
    }
    // Anywhere else the line splits and both halves keep its format.
    insertText(QStringLiteral("\n"));
}

void ComposerDocumentController::insertText(const QString& text)
{
    if (!m_selection.isValid() || text.isEmpty()) {
        return;
    }
    // Text joins the last undo step only if the caret is where typing ended, the history has not
    // moved since, it contains no break, and it does not start a word after a space. "one two"
    // typed key by key thus gives the steps "one " and "two".
    const bool continuesWord = m_selection.isCollapsed() && m_selection.extent == m_typingEnd &&
                               m_document->availableUndoSteps() == m_typingUndoSteps &&
                               !text.contains(u'\n') &&
                               !(m_typingEndsWithSpace && !text.front().isSpace());
    m_joinNextEdit = continuesWord;
    replace(m_selection.start(), m_selection.end() - m_selection.start(), text);
    // The replace above has already set m_typingEnd to -1, so whatever is typed after a break
    // opens a new step.
    if (text.contains(u'\n')) {
        return;
    }
    m_typingEnd = m_selection.extent;
    // Taken after the edit, so that an undo or another change in between shows up as a different
    // count.
    m_typingUndoSteps = m_document->availableUndoSteps();
    m_typingEndsWithSpace = text.back().isSpace();
}

// Inserts the content at the cursor and leaves the cursor behind its last piece, which
// applyReplace takes as the caret. Ids belong to embeds by order; where one is 0 or the list is
// too short, a new id is drawn.
void ComposerDocumentController::insertContent(QTextCursor& cursor, const QuillDelta& content,
                                               const std::vector<quint64>& instanceIds)
{
    std::size_t embedIndex = 0;
    for (const QuillOp& op : content.ops()) {
        if (op.isEmbed()) {
            const quint64 given =
                embedIndex < instanceIds.size() ? instanceIds[embedIndex] : quint64(0);
            ++embedIndex;
            cursor.insertText(QString(QChar(fmt::kObjectCharacter)),
                              fmt::embedFormat(op, given != 0 ? given : nextInstanceId()));
            continue;
        }
        const QString text = op.text();
        qsizetype from = 0;
        int lineFormat = -1;
        QTextCharFormat textFormat;
        while (from <= text.size()) {
            const qsizetype breakAt = text.indexOf(u'\n', from);
            const qsizetype end = breakAt < 0 ? text.size() : breakAt;
            if (end > from) {
                // How text looks depends on its line too, so its format is worked out again
                // whenever the cursor stands in a line with another format, and reused while the
                // format stays the same.
                if (cursor.block().blockFormatIndex() != lineFormat) {
                    lineFormat = cursor.block().blockFormatIndex();
                    textFormat =
                        fmt::textFormat(op.attributes(), cachedLineAttributes(cursor.block()));
                }
                cursor.insertText(text.mid(from, end - from), textFormat);
            }
            if (breakAt < 0) {
                break;
            }
            // The break ends the line so far with its own attributes; the rest of the line
            // keeps the line's.
            const QTextBlock ended = cursor.block();
            const Json rest = cachedLineAttributes(ended);
            // Putting "x\n" with header 1 at the start of a quote line gives a heading "x" and
            // below it the quote line unchanged. The empty character format keeps the style of the
            // text before from passing to the new block.
            cursor.insertBlock(fmt::blockFormat(rest), QTextCharFormat());
            setLineAttributes(cursor.block().previous(), op.attributes());
            from = breakAt + 1;
        }
    }
}

void ComposerDocumentController::setLineAttributes(const QTextBlock& block, const Json& attributes)
{
    const Json before = cachedLineAttributes(block);
    // An empty object and null both mean a plain line. Bringing them to null keeps the comparison
    // below from seeing a change where there is none.
    const Json after = attributes.is_object() && !attributes.empty() ? attributes : Json();
    if (before == after) {
        return;
    }
    QTextCursor cursor(block);
    QTextBlockFormat format = fmt::blockFormat(after);
    if (const QTextList* list = block.textList(); list && !fmt::listKind(after).isEmpty()) {
        // A block's list membership is held in this index, and setting a format without it would
        // take the line out of its list. Whether that list still suits the new attributes is
        // settled later by relist.
        format.setObjectIndex(list->objectIndex());
    }
    cursor.setBlockFormat(format);
    if (!sameLook(before, after)) {
        restyleLine(block, after);
    }
}

void ComposerDocumentController::restyleLine(const QTextBlock& block, const Json& lineAttributes)
{
    // The runs are gathered before any is changed, since setting formats can merge or split the
    // fragments being walked. Embeds are left out because their key and value live in the
    // character format that would be overwritten.
    std::vector<std::pair<QTextFragment, QTextCharFormat>> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fmt::isEmbed(fragment.charFormat())) {
            runs.emplace_back(fragment,
                              fmt::textFormat(cachedInlineAttributes(fragment.charFormatIndex(),
                                                                     fragment.charFormat()),
                                              lineAttributes));
        }
    }
    QTextCursor cursor(m_document.get());
    for (const auto& [fragment, format] : runs) {
        cursor.setPosition(fragment.position());
        cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
}

// Gives each block embed in the touched lines a line of its own, with at most one split per pass.
// For "aXb", X being such an embed, the first pass splits before X, the next starts at X and
// splits behind it, and the last finds only "b".
void ComposerDocumentController::separateBlockEmbeds(qsizetype from, qsizetype to)
{
    // A cursor instead of a number, because each break inserted shifts the end of the range and
    // the cursor moves with it.
    QTextCursor end(m_document.get());
    end.setPosition(int(std::clamp<qsizetype>(to, 0, lastPosition())));
    QTextCursor cursor(m_document.get());
    qsizetype position = m_document->findBlock(int(from)).position();
    while (true) {
        const QTextBlock block = m_document->findBlock(int(position));
        if (!block.isValid()) {
            break;
        }
        qsizetype split = -1;
        // A length of 2 is one character and its break, so an embed there already stands alone.
        if (block.length() > 2) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (isBlockEmbedFormat(fragment.charFormat())) {
                    split = fragment.position() > block.position() ? fragment.position()
                                                                   : fragment.position() + 1;
                    break;
                }
            }
        }
        if (split >= 0) {
            cursor.setPosition(int(split));
            // The new line copies the block format, so both halves stay what the line was, such as
            // a list item.
            cursor.insertBlock(block.blockFormat(), QTextCharFormat());
            position = split + 1;
            continue;
        }
        if (block.contains(end.position()) || !block.next().isValid()) {
            break;
        }
        position = block.position() + block.length();
    }
}

// Makes the QTextList objects agree with the line attributes. The range is first widened over the
// list lines next to it on both sides, because a changed line can join the lists around it or
// divide them. Lines that already sit in a fitting list keep it.
void ComposerDocumentController::relist(qsizetype from, qsizetype to)
{
    const auto isListLine = [this](const QTextBlock& block) {
        return block.isValid() && !fmt::listKind(cachedLineAttributes(block)).isEmpty();
    };
    QTextBlock first = m_document->findBlock(int(std::clamp<qsizetype>(from, 0, lastPosition())));
    QTextBlock last = m_document->findBlock(int(std::clamp<qsizetype>(to, 0, lastPosition())));
    while (isListLine(first.previous())) {
        first = first.previous();
    }
    while (isListLine(last.next())) {
        last = last.next();
    }
    // One open list for each indent, so indentOf has to stay within 0 to 8. A line closes the
    // lists deeper than itself: after indents 0, 1 and 0, the next line at 1 starts a separate
    // list and numbering there begins again.
    std::array<QTextList*, 9> open{};
    std::set<QTextList*> claimed;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const Json attributes = cachedLineAttributes(block);
        if (fmt::listKind(attributes).isEmpty()) {
            open.fill(nullptr);
            if (block.textList()) {
                QTextBlockFormat format = block.blockFormat();
                // An index of -1 takes a line that is no longer a list item out of the list it
                // still belongs to.
                format.setObjectIndex(-1);
                QTextCursor(block).setBlockFormat(format);
            }
        } else {
            const int indent = fmt::indentOf(attributes);
            for (std::size_t i = std::size_t(indent) + 1; i < open.size(); ++i) {
                open[i] = nullptr;
            }
            const QTextListFormat wanted = fmt::listFormat(attributes);
            const auto fits = [&wanted](const QTextList* list) {
                return list && list->format().style() == wanted.style() &&
                       list->format().indent() == wanted.indent();
            };
            QTextList* list = open[std::size_t(indent)];
            const int maxItems =
                fmt::listKind(attributes) == u"ordered" ? kMaxNumberedListItems : kMaxListItems;
            // Only a line not yet in the full list has to go elsewhere; one already in it stays,
            // so running this again does not reshuffle long lists. Loading 250 equal bullet lines
            // gives lists of 100, 100 and 50.
            if (list && list->count() >= maxItems && block.textList() != list) {
                list = nullptr;
            }
            if (!fits(list)) {
                list = block.textList();
                // The line's present list is reused if its format fits, unless this pass has
                // already claimed it. A claimed list belongs to lines above that were closed off,
                // and sharing it would make numbering run on across the gap.
                if (!fits(list) || claimed.contains(list)) {
                    list = QTextCursor(block).createList(wanted);
                }
                claimed.insert(list);
                open[std::size_t(indent)] = list;
            }
            if (block.textList() != list) {
                list->add(block);
            }
        }
        if (block == last) {
            break;
        }
    }
}

// A null value removes the attribute and any other value sets it. Line attributes change the whole
// of each line touched, inline ones only the text inside the range.
void ComposerDocumentController::format(qsizetype index, qsizetype length, const QString& name,
                                        const Json& value)
{
    const std::string key = json::toStd(name);
    if (key.empty()) {
        return;
    }
    const qsizetype start = clampOffset(index);
    const qsizetype end = std::max(start, clampOffset(index + std::max<qsizetype>(length, 0)));
    if (!fmt::isLineAttribute(key)) {
        if (start == end) {
            // Without a range there is no text to change, so the style waits for the next text
            // typed at the caret. A null is stored as well, as the order to leave the attribute
            // out.
            m_pendingStyle = attributesObject(m_pendingStyle);
            m_pendingStyle[key] = value;
            notify();
            return;
        }
        {
            OwnEdit edit(*this, editPlace(start, end));
            struct Run {
                qsizetype from;
                qsizetype to;
                QTextCharFormat format;
            };
            // All new formats are worked out before the first is applied, as applying one can
            // change the fragments this loop walks.
            std::vector<Run> runs;
            for (QTextBlock block = m_document->findBlock(int(start));
                 block.isValid() && block.position() < end; block = block.next()) {
                const Json line = cachedLineAttributes(block);
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFragment fragment = it.fragment();
                    const qsizetype from = std::max<qsizetype>(fragment.position(), start);
                    const qsizetype to =
                        std::min<qsizetype>(fragment.position() + fragment.length(), end);
                    // An embed is passed over, because its data is stored in the very format that
                    // setCharFormat would replace.
                    if (from >= to || fmt::isEmbed(fragment.charFormat())) {
                        continue;
                    }
                    Json attributes = attributesObject(
                        cachedInlineAttributes(fragment.charFormatIndex(), fragment.charFormat()));
                    if (value.is_null()) {
                        attributes.erase(key);
                    } else {
                        attributes[key] = value;
                    }
                    runs.push_back({from, to, fmt::textFormat(attributes, line)});
                }
            }
            for (const Run& run : runs) {
                edit.cursor().setPosition(int(run.from));
                edit.cursor().setPosition(int(run.to), QTextCursor::KeepAnchor);
                edit.cursor().setCharFormat(run.format);
            }
        }
        endUndoStep();
        notify();
        return;
    }
    {
        OwnEdit edit(*this, editPlace(start, end));
        // The last line is the one holding the last covered character, so in "ab\ncd" the range 0
        // to 3 changes only the first line. The maximum keeps an empty range on the line of its
        // caret.
        const QTextBlock last = m_document->findBlock(int(std::max(start, end - 1)));
        for (QTextBlock block = m_document->findBlock(int(start)); block.isValid();
             block = block.next()) {
            Json attributes = attributesObject(cachedLineAttributes(block));
            if (value.is_null()) {
                attributes.erase(key);
            } else {
                attributes[key] = value;
            }
            setLineAttributes(block, attributes);
            if (block == last) {
                break;
            }
        }
        // The line formats alone do not make a list: lines that became, changed or stopped being
        // items are put in their lists here.
        relist(start, end);
    }
    endUndoStep();
    notify();
}

// --- Reading styles ------------------------------------------------------------------------

Json ComposerDocumentController::selectionStyle() const
{
    Json style = Json::object();
    if (!m_selection.isValid()) {
        return style;
    }
    const qsizetype start = m_selection.start();
    const qsizetype end = m_selection.end();
    Json inlineShared;
    Json lineShared;
    // At a bare caret the result is what typed text would get: the style before the caret changed
    // by the waiting one, together with the line's attributes.
    if (start == end) {
        inlineShared = attributesObject(inlineAttributesBefore(start));
        if (m_pendingStyle.is_object()) {
            for (const auto& [key, value] : m_pendingStyle.items()) {
                if (value.is_null()) {
                    inlineShared.erase(key);
                } else {
                    inlineShared[key] = value;
                }
            }
        }
        lineShared = attributesObject(cachedLineAttributes(m_document->findBlock(int(start))));
    } else {
        bool firstRun = true;
        bool firstLine = true;
        for (QTextBlock block = m_document->findBlock(int(start));
             block.isValid() && block.position() < end; block = block.next()) {
            const Json line = attributesObject(cachedLineAttributes(block));
            // The first line fills the shared set and the following ones narrow it. Starting from
            // an empty object would leave nothing to narrow.
            lineShared = firstLine ? line : intersect(lineShared, line);
            firstLine = false;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // Embeds are skipped, so one standing inside bold text does not make the selection
                // read as not bold.
                if (fragment.position() + fragment.length() <= start ||
                    fragment.position() >= end || fmt::isEmbed(fragment.charFormat())) {
                    continue;
                }
                const Json attributes = attributesObject(
                    cachedInlineAttributes(fragment.charFormatIndex(), fragment.charFormat()));
                inlineShared = firstRun ? attributes : intersect(inlineShared, attributes);
                firstRun = false;
            }
        }
        // Still null when the selection covers no text, for example only an embed.
        inlineShared = attributesObject(inlineShared);
        lineShared = attributesObject(lineShared);
    }
    for (const auto& [key, value] : inlineShared.items()) {
        style[key] = value;
    }
    // Written second, so a line attribute wins over an inline one of the same name.
    for (const auto& [key, value] : lineShared.items()) {
        style[key] = value;
    }
    return style;
}

std::optional<ComposerLinkRun>
ComposerDocumentController::linkAt(const ComposerSelection& selection) const
{
    if (!selection.isValid()) {
        return std::nullopt;
    }
    const qsizetype start = clampOffset(selection.start());
    const QTextBlock block = m_document->findBlock(int(start));
    const auto linkOf = [this, &block](qsizetype position) -> Json {
        // Shuts out the line break and also a probe of start - 1 that falls into the line above.
        if (position < block.position() || position >= block.position() + block.length() - 1) {
            return nullptr;
        }
        const QTextFragment fragment = fragmentAt(block, position);
        return fragment.isValid() && !fmt::isEmbed(fragment.charFormat())
                   ? json::member(
                         cachedInlineAttributes(fragment.charFormatIndex(), fragment.charFormat()),
                         "link")
                   : Json();
    };
    // A bare caret belongs first to the link it stands right behind, and otherwise to one that
    // starts at it. For a range, the first selected character decides.
    qsizetype probe = selection.isCollapsed() ? start - 1 : start;
    Json link = linkOf(probe);
    if (!link.is_string()) {
        probe = start;
        link = linkOf(probe);
    }
    if (!link.is_string()) {
        return std::nullopt;
    }
    qsizetype runStart = -1;
    qsizetype runEnd = -1;
    // A link can be spread over several fragments, as when part of it is bold, so neighbours with
    // the same link count as one run. A fragment without it ends the run if that run reaches past
    // the probe and discards it otherwise: with the same link on "ab" and "cd" in "ab cd", a probe
    // at 3 gives 3 to 5.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const bool carries =
            !fmt::isEmbed(fragment.charFormat()) &&
            json::member(cachedInlineAttributes(fragment.charFormatIndex(), fragment.charFormat()),
                         "link") == link;
        if (!carries) {
            if (runStart >= 0 && runEnd > probe) {
                break;
            }
            runStart = -1;
            continue;
        }
        if (runStart < 0) {
            runStart = fragment.position();
        }
        runEnd = fragment.position() + fragment.length();
    }
    ComposerLinkRun run;
    run.index = runStart;
    run.length = runEnd - runStart;
    run.href = json::toQString(link.get<std::string>());
    run.text = block.text().mid(runStart - block.position(), run.length);
    return run;
}

// --- Edit groups and history ---------------------------------------------------------------

void ComposerDocumentController::beginEditGroup()
{
    // Only counts. The edit block opens at the first edit, so a group without edits leaves nothing
    // in the history.
    ++m_groupDepth;
}

void ComposerDocumentController::endEditGroup()
{
    // An end without a matching begin does nothing, which keeps the depth from going below 0.
    if (m_groupDepth == 0) {
        return;
    }
    if (--m_groupDepth == 0 && m_groupOpen) {
        // Closing the block reports the changes of the whole group at once, and the raised depth
        // marks them as the controller's own.
        ++m_ownEditDepth;
        m_groupCursor.endEditBlock();
        --m_ownEditDepth;
        m_groupCursor = QTextCursor();
        m_groupOpen = false;
        // The edits inside the group called this too, but it returned early while the group was
        // open. Only this call, at depth 0, notes the step.
        endUndoStep();
    }
}

void ComposerDocumentController::openEditGroup(qsizetype place, bool join)
{
    // A group's undo step opens at its first edit, so that undoing it puts the caret there.
    if (m_groupDepth == 0 || m_groupOpen) {
        return;
    }
    beginUndoStep(place, join);
    // This cursor's edit block stays open around those of the single edits. Qt ends an undo step
    // with the outermost block, so together they are undone as one.
    m_groupCursor = QTextCursor(m_document.get());
    if (join) {
        m_groupCursor.joinPreviousEditBlock();
    } else {
        m_groupCursor.setPosition(int(clampOffset(place)));
        m_groupCursor.beginEditBlock();
    }
    m_groupOpen = true;
}

void ComposerDocumentController::beginUndoStep(qsizetype place, bool join)
{
    m_undoStepOpen = true;
    // The number of available undo steps serves as a position in the history, and a step is noted
    // by the positions at its start and end.
    m_undoStepStart = m_document->availableUndoSteps();
    m_undoStepCaretBefore = clampOffset(place);
    // Typing joined to the step before it extends that step.
    if (join) {
        // If the first letter of a word took the history from 4 to 5, the second finds the entry
        // at 5, removes it and goes on from start 4 with the caret from before the word. One entry
        // then covers the whole word.
        if (const auto joined = m_undoCarets.find(m_undoStepStart); joined != m_undoCarets.end()) {
            m_undoStepStart = joined->second.start;
            m_undoStepCaretBefore = joined->second.before;
            m_undoCarets.erase(joined);
        }
    }
}

void ComposerDocumentController::endUndoStep()
{
    if (!m_undoStepOpen || m_groupDepth > 0) {
        return;
    }
    m_undoStepOpen = false;
    const int end = m_document->availableUndoSteps();
    // The edit put nothing into the history, so there is no step to note.
    if (end <= m_undoStepStart) {
        return;
    }
    // A new step ends the steps that could be redone.
    m_undoCarets.erase(m_undoCarets.upper_bound(m_undoStepStart), m_undoCarets.end());
    // Stored under the step's end position. Undo reads the caret from before the edit, redo the
    // one from after it.
    m_undoCarets[end] = {m_undoStepStart, m_undoStepCaretBefore, m_selection.extent};
}

qsizetype ComposerDocumentController::editPlace(qsizetype start, qsizetype end) const
{
    // The caret when the edit is at it (typing, the keys, a paste over the selection), else
    // the edit's start (a card changed or removed while the caret is elsewhere).
    if (m_selection.isValid() && m_selection.start() >= start && m_selection.end() <= end) {
        return m_selection.extent;
    }
    return start;
}

bool ComposerDocumentController::canUndo() const
{
    return m_document->isUndoAvailable();
}

bool ComposerDocumentController::canRedo() const
{
    return m_document->isRedoAvailable();
}

void ComposerDocumentController::undo()
{
    if (canUndo()) {
        stepHistory(false);
    }
}

void ComposerDocumentController::redo()
{
    if (canRedo()) {
        stepHistory(true);
    }
}

void ComposerDocumentController::stepHistory(bool forward)
{
    // A step that names no place leaves the caret where it is; the cursor follows the step's
    // edits.
    QTextCursor cursor(m_document.get());
    if (m_selection.isValid()) {
        cursor.setPosition(int(clampOffset(m_selection.extent)));
    }
    const int before = m_document->availableUndoSteps();
    // Keeps the change handler from treating the step as the editor's edit: it would move the
    // selection and erase the entries that a later redo needs.
    ++m_ownEditDepth;
    if (forward) {
        m_document->redo(&cursor);
    } else {
        m_document->undo(&cursor);
    }
    --m_ownEditDepth;
    const int after = m_document->availableUndoSteps();
    // Undo puts the caret where it stood when the edit was made, redo where the edit left it.
    qsizetype caret = cursor.position();
    // Undo starts at a step's end position and redo arrives at it, hence the two keys. The start
    // has to match the other end of the move: a step from 4 to 7 is used for undo only if the
    // history went from 7 to 4. Otherwise the caret goes where the document's own cursor was left.
    const auto step = m_undoCarets.find(forward ? after : before);
    if (step != m_undoCarets.end() && step->second.start == (forward ? before : after)) {
        caret = clampOffset(forward ? step->second.after : step->second.before);
    }
    m_typingEnd = -1;
    setSelectionInternal(ComposerSelection::collapsed(caret));
    notify();
}

// --- Keys ----------------------------------------------------------------------------------

void ComposerDocumentController::removeRange(qsizetype start, qsizetype end, qsizetype caret)
{
    applyReplace(start, end - start, QuillDelta(), {}, ComposerSelection::collapsed(caret));
}

// Removes an embed that is alone on its line together with one break, so that no empty line
// remains. The final break cannot be removed, so on the last line the break before the embed goes
// instead: in "a\nX\n" with X at 2, the range 1 to 3 is removed. An embed alone in the document
// leaves one empty line.
void ComposerDocumentController::removeBlockEmbedLine(qsizetype embed, qsizetype caret)
{
    if (embed + 1 < lastPosition()) {
        removeRange(embed, embed + 2, caret);
    } else if (embed > 0) {
        removeRange(embed - 1, embed + 1, std::min(caret, embed - 1));
    } else {
        removeRange(embed, embed + 1, 0);
    }
}

// True means that the key press is dealt with. That includes the case without a selection, where
// nothing is to happen.
bool ComposerDocumentController::removeSelectedRange()
{
    if (!m_selection.isValid()) {
        return true;
    }
    if (m_selection.isCollapsed()) {
        return false;
    }
    const qsizetype start = m_selection.start();
    removeRange(start, m_selection.end(), start);
    return true;
}

void ComposerDocumentController::handleBackspace()
{
    if (removeSelectedRange()) {
        return;
    }
    const qsizetype caret = m_selection.extent;
    if (caret <= 0) {
        return;
    }
    const QTextBlock block = m_document->findBlock(int(caret));
    if (caret == block.position()) {
        // At the start of a line, caret - 1 is the break of the line above, so this asks whether
        // an embed fills that line. If so the embed goes and the caret's line moves up into its
        // place.
        const qsizetype above = blockEmbedLineAt(caret - 1);
        if (above >= 0) {
            removeBlockEmbedLine(above, above);
        } else if (blockEmbedLineAt(caret) >= 0) {
            // Joining would put the embed on the line above: only the caret moves.
            setSelection(ComposerSelection::collapsed(caret - 1, ComposerTextAffinity::upstream));
        } else {
            removeRange(caret - 1, caret, caret - 1);
        }
        return;
    }
    // The caret stands right behind a block embed, so the embed goes with its line.
    if (isBlockEmbedAt(caret - 1)) {
        removeBlockEmbedLine(caret - 1, caret - 1);
        return;
    }
    // One press removes a whole visible character, which may take several units: an "e" followed
    // by a combining accent goes as one. Without a boundary a single unit is removed.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, block.text());
    finder.setPosition(caret - block.position());
    const qsizetype previous = finder.toPreviousBoundary();
    const qsizetype from = previous < 0 ? caret - 1 : block.position() + previous;
    removeRange(from, caret, from);
}

void ComposerDocumentController::handleDelete()
{
    if (removeSelectedRange()) {
        return;
    }
    const qsizetype caret = m_selection.extent;
    if (caret >= lastPosition()) {
        return;
    }
    const QTextBlock block = m_document->findBlock(int(caret));
    // At a line's break the next character belongs to the line below, which may be an embed's
    // line. That one is removed whole, while the caret stays.
    if (caret == block.position() + block.length() - 1) {
        const qsizetype below = blockEmbedLineAt(caret + 1);
        if (below >= 0) {
            removeBlockEmbedLine(below, caret);
        } else if (blockEmbedLineAt(caret) >= 0) {
            // The counterpart of backspace: joining would pull the next line's text up beside the
            // embed, so only the caret moves on.
            setSelection(ComposerSelection::collapsed(caret + 1));
        } else {
            removeRange(caret, caret + 1, caret);
        }
        return;
    }
    if (isBlockEmbedAt(caret)) {
        removeBlockEmbedLine(caret, caret);
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, block.text());
    finder.setPosition(caret - block.position());
    const qsizetype next = finder.toNextBoundary();
    const qsizetype to = next < 0 ? caret + 1 : block.position() + next;
    removeRange(caret, to, caret);
}

void ComposerDocumentController::moveCaret(ComposerCaretMove move, bool extend)
{
    if (!m_selection.isValid()) {
        return;
    }
    const bool forward = move == ComposerCaretMove::right || move == ComposerCaretMove::wordRight;
    // Without extend, a move first collapses a range to its edge in the direction of the move and
    // goes no further.
    if (!extend && !m_selection.isCollapsed()) {
        setSelection(
            ComposerSelection::collapsed(forward ? m_selection.end() : m_selection.start()));
        return;
    }
    const qsizetype caret = m_selection.extent;
    const QTextBlock block = m_document->findBlock(int(caret));
    const qsizetype inBlock = caret - block.position();
    // Used as it stands at the edge of a line, where one step crosses the break. Past either end
    // of the document, moveCaretTo clamps it.
    qsizetype target = forward ? caret + 1 : caret - 1;
    if (forward ? inBlock < block.length() - 1 : inBlock > 0) {
        const bool words =
            move == ComposerCaretMove::wordLeft || move == ComposerCaretMove::wordRight;
        QTextBoundaryFinder finder(
            words ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Grapheme, block.text());
        finder.setPosition(inBlock);
        qsizetype boundary = -1;
        // Word boundaries lie on both sides of the gaps, so moves to the right stop only at word
        // ends and moves to the left only at word starts. In "one two", right goes from 0 to 3 and
        // then 7, left from 7 to 4 and then 0.
        while (true) {
            boundary = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
            if (boundary < 0 || !words) {
                break;
            }
            const auto reasons = finder.boundaryReasons();
            if (forward ? reasons.testFlag(QTextBoundaryFinder::EndOfItem)
                        : reasons.testFlag(QTextBoundaryFinder::StartOfItem)) {
                break;
            }
            // The edge of the line stops the search even where no word ends or starts, for
            // instance in a line of spaces.
            if (boundary == 0 || boundary >= block.length() - 1) {
                break;
            }
        }
        if (boundary >= 0) {
            target = block.position() + boundary;
        }
    }
    moveCaretTo(target, forward, extend);
}

// Carries the caret across a line filled by a block embed. In "a\nX\nb", with X at 2, a step right
// from 1 lands on 4 and a step left from 4 lands on 1. With no line beyond it, the caret stops
// right behind the embed, or at 0 in front of it.
void ComposerDocumentController::moveCaretTo(qsizetype target, bool forward, bool extend)
{
    if (!m_selection.isValid()) {
        return;
    }
    target = clampOffset(target);
    auto affinity = ComposerTextAffinity::downstream;
    const qsizetype embed = blockEmbedLineAt(target);
    if (embed >= 0) {
        if (forward) {
            target = embed + 2 <= lastPosition() ? embed + 2 : embed + 1;
        } else if (embed >= 1) {
            target = embed - 1;
            affinity = ComposerTextAffinity::upstream;
        } else {
            target = 0;
        }
    }
    // When extending, the base stays as it is and only the extent moves.
    setSelection(extend ? ComposerSelection{m_selection.base, target, affinity}
                        : ComposerSelection::collapsed(target, affinity));
}

// --- Clipboard -----------------------------------------------------------------------------

std::unique_ptr<QMimeData> ComposerDocumentController::copySelection() const
{
    auto data = std::make_unique<QMimeData>();
    // Without a selected range the result is an empty data object, not null.
    if (!m_selection.isValid() || m_selection.isCollapsed()) {
        return data;
    }
    std::vector<quint64> ids;
    // The ids are gathered in the same walk as the operations, so the nth id belongs to the nth
    // embed, which is the order decode relies on.
    const QuillDelta copied = range(m_selection.start(), m_selection.end(), &ids);
    data->setData(composer_delta_clipboard::kMimeType,
                  composer_delta_clipboard::encode(copied, ids));
    QString text;
    // The plain text for other programs leaves the embeds out.
    for (const QuillOp& op : copied.ops()) {
        if (op.isText()) {
            text += op.text();
        }
    }
    data->setText(text);
    return data;
}

std::unique_ptr<QMimeData> ComposerDocumentController::cutSelection()
{
    // Copied before the removal. Once the embeds are gone from the document their ids are no
    // longer live, which lets pastedInstanceId keep them.
    auto data = copySelection();
    if (m_selection.isValid() && !m_selection.isCollapsed()) {
        const qsizetype start = m_selection.start();
        removeRange(start, m_selection.end(), start);
    }
    return data;
}

quint64 ComposerDocumentController::pastedInstanceId(quint64 given,
                                                     const std::set<quint64>& live) const
{
    // An id this run handed out and no embed of the document holds (a cut embed) is kept;
    // a copy of a live embed, or an id from elsewhere, gets a new one.
    if (given == 0 || given > g_lastInstanceId.load() || live.contains(given)) {
        // A 0 makes insertContent draw a new id.
        return 0;
    }
    return given;
}

void ComposerDocumentController::paste(const QMimeData& data)
{
    if (!m_selection.isValid()) {
        return;
    }
    const qsizetype start = m_selection.start();
    const qsizetype length = m_selection.end() - start;
    if (data.hasFormat(composer_delta_clipboard::kMimeType)) {
        // A payload that cannot be decoded is passed over, and the plain text below is used
        // instead.
        if (auto payload =
                composer_delta_clipboard::decode(data.data(composer_delta_clipboard::kMimeType))) {
            std::set<quint64> live;
            for (const ComposerEmbed& embed : embeds()) {
                live.insert(embed.instanceId);
            }
            std::vector<quint64> ids;
            for (const quint64 given : payload->instanceIds) {
                const quint64 id = pastedInstanceId(given, live);
                if (id != 0) {
                    // An accepted id counts as live from here on, so a payload that names the same
                    // id twice keeps it for the first embed only.
                    live.insert(id);
                }
                // Zeros are added too, because the ids are matched to the embeds by position.
                ids.push_back(id);
            }
            applyReplace(start, length, prepareContent(payload->delta), ids, std::nullopt);
            return;
        }
    }
    if (!data.hasText()) {
        return;
    }
    QString text = data.text();
    if (text.size() > composer_delta_clipboard::kMaxPlainTextLength) {
        text.truncate(composer_delta_clipboard::kMaxPlainTextLength);
        // The cut can fall between the halves of a surrogate pair, and the first half left alone
        // is then dropped.
        if (text.back().isHighSurrogate()) {
            text.chop(1);
        }
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Goes in like typed text, so it takes the style and line attributes found at the caret.
    replace(start, length, text);
}
