#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Finds the text of a raw-text element (a script, a style, ...) by its id straight from the
// source of a document, without building a tree: a page's embedded data then costs one pass
// over the text. It answers only when the markup is plain enough to be sure of giving what
// parseHtmlDocument() followed by querySelector("#id") and innerHtml() would give; otherwise
// the outcome is unsure and the caller parses the document.
class HtmlRawTextScanner final {
public:
    struct Lookup {
        enum class Outcome { found, absent, unsure };
        Outcome outcome = Outcome::unsure;
        // The element's text when found: a part of the scanned source, which the caller keeps
        // alive while it reads it, or of `normalized` when its line breaks had to be made plain.
        QStringView text;
        QString normalized;
    };

    static Lookup rawTextOfElementById(QStringView html, QStringView id);

    // The text of every script element in document order, as parseHtmlDocument() followed by
    // elementsByTagName("script") and textContent() would give it; none when unsure.
    static std::optional<QStringList> scriptTexts(QStringView html);
};
