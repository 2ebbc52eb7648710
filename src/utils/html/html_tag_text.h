#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Small tag rules over HTML held as text, each one forward scan (linear in the text, whatever
// it holds), written to give exactly the result of the regular expression in its comment.
namespace htmlTagText {

// Removes every match of <[^>]+> : from a "<" to the next ">" with at least one character
// between (line breaks and further "<" included). A "<" without a later ">" stays, as does "<>".
QString removeTags(QStringView html);

// Replaces every match of <NAME\s*/?> (for each of `names`, ignoring ASCII case; \s being
// space, tab, LF, VT, FF and CR) by `replacement`. With `closing`, the form is </NAME\s*>.
QString replaceEmptyTags(QStringView html, const QStringList& names, bool closing,
                         QStringView replacement);

} // namespace htmlTagText
