#pragma once

#include "models/composer/embed_json.h"
#include "models/composer/quill_delta.h"

#include <QLatin1StringView>
#include <QString>

// The shared step of the pre-send walks: rewriting one entry of an embed map in place.
namespace composer_embed_walk {

// Notes nested deeper than this are left as they are. Every level is a JSON text escaped inside
// the one above, so real documents stay far below it.
inline constexpr int kMaxDetailsDepth = 32;

// When the embed map holds a non-null value under key, replaces it with what change answers for
// the value's text form; an unchanged answer keeps the value as it was. A change that throws leaves
// the operation as it was.
template <typename Change>
void rewrite(QuillOp& op, QLatin1StringView key, Change&& change)
{
    const std::string name = key.toString().toStdString();
    const auto it = op.insert().find(name);
    if (it == op.insert().end() || it->is_null()) {
        return;
    }
    try {
        const QString original = json::textForm(*it);
        const QString changed = change(original);
        if (changed == original) {
            return;
        }
        Json insert = op.insert();
        insert[name] = json::toStd(changed);
        op.setInsert(std::move(insert));
    } catch (const std::exception&) {
        // Left unchanged: the export reports what it cannot read.
    }
}

} // namespace composer_embed_walk
