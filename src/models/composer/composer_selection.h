#pragma once

#include <QtGlobal>

#include <algorithm>

// Which side of the offset a caret belongs to: upstream to the character before it,
// downstream (the default) to the character after it.
enum class ComposerTextAffinity { upstream, downstream };

// A selection in a composer document: the offset where it was started (base), the offset that
// moves (extent) and the caret's affinity. Offsets are document offsets; a negative one means
// there is no selection.
struct ComposerSelection {
    qsizetype base = 0;
    qsizetype extent = 0;
    ComposerTextAffinity affinity = ComposerTextAffinity::downstream;

    static ComposerSelection
    collapsed(qsizetype offset, ComposerTextAffinity affinity = ComposerTextAffinity::downstream)
    {
        return {offset, offset, affinity};
    }

    bool isValid() const { return base >= 0 && extent >= 0; }
    bool isCollapsed() const { return base == extent; }
    qsizetype start() const { return std::min(base, extent); }
    qsizetype end() const { return std::max(base, extent); }

    friend bool operator==(const ComposerSelection&, const ComposerSelection&) = default;
};
