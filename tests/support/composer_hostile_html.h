/*
 * Builds a table of named HTML texts that strain a parser by depth, by sheer size or by malformed
 * input. Large rows come from repeating a short piece, and the poll row nests its JSON through the
 * shared JSON helper. The texts are assembled anew on each call, so a timed caller should build
 * the table outside its measurement.
 */
#pragma once

#include "support/hostile_json.h"

#include <QString>

#include <vector>

// HTML that the composer's normalizer must take without crashing or stalling: the hostile rows
// of its tests, also timed by the composer benchmark.
struct ComposerHostileHtml {
    const char* name;
    QString html;
};

inline QString composerRepeated(const QString& piece, int times)
{
    // Reserving the final size first spares regrowing the text: the 24 characters of the span
    // piece, 100,000 times, need 2,400,000 at once.
    QString text;
    text.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

inline std::vector<ComposerHostileHtml> composerHostileHtml()
{
    using namespace Qt::StringLiterals;
    // The string literals carry their own length, so the NULs in the last two rows stay in the
    // text instead of ending it.
    return {
        {"100,000 nested spans",
         composerRepeated(u"<span style=\"color:red\">"_s, 100'000) + u"deep"_s},
        {"10 MB of text", composerRepeated(u"文字 text & "_s, 1'000'000)},
        {"thousands of unclosed elements",
         composerRepeated(u"<p><b><ul><li><details><summary>s<a href=\"https://a.test\">"_s,
                          5'000)},
        {"dice with junk attributes",
         u"<dice count=\"9999999999999\" faces=\"&quot;><script>\" results=\"1,,x\" sum=\"1e9\" "
         "onload=\"x\"></dice>"_s},
        {"poll data nested 5,000 deep",
         u"<div data-vizu-node=\"vote\" data-vote-id=\"3\" data-vizu-data=\"{&quot;choices&quot;:"_s +
             QString::fromLatin1(deeplyNestedJson(5'000)) + u"}\"></div>"_s},
        {"poll attribute of 5 MB",
         u"<div data-vizu-node=\"vote\" data-vote-id=\"4\" data-vizu-data=\"{&quot;title&quot;:"
         "&quot;"_s +
             QString(5'000'000, u'x') + u"&quot;}\"></div>"_s},
        {"control character in an unreadable dice", u"<dice count=\"x\"><b\x1b>t</b\x1b></dice>"_s},
        {"carriage returns by reference", u"<p>a&#xd;b&#13;&#10;c&#13;</p>"_s},
        {"list item named with NULs", u"<ol><li\0\0>x</li>text<li></li><li>a</li></ol>"_s},
        {"list item in a wrapper in an item named with NULs",
         u"<ol><li\0><div><li>y</li></div><p><li>z</li></p></li></ol>"_s},
    };
}
