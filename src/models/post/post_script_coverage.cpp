/*
 * Replaces the code points that no installed font can shape before the text reaches layout. Each
 * code point goes through two steps: its script is mapped to a writing system, if it is one of the
 * listed scripts, and the font database is asked whether any family covers that system. The
 * answers are kept in a process-wide table, so the costly question is rarely repeated. Text that
 * needs no replacement is returned without building a second string.
 */
#include "models/post/post_script_coverage.h"

#include <QFontDatabase>

#include <array>
#include <atomic>
#include <optional>

namespace postScripts {

namespace {

// The scripts whose writing systems Qt lays out only with a font that has OpenType tables
// for them.
std::optional<QFontDatabase::WritingSystem> shapedWritingSystem(QChar::Script script)
{
    switch (script) {
    case QChar::Script_Syriac:
        return QFontDatabase::Syriac;
    case QChar::Script_Thaana:
        return QFontDatabase::Thaana;
    case QChar::Script_Devanagari:
        return QFontDatabase::Devanagari;
    case QChar::Script_Bengali:
        return QFontDatabase::Bengali;
    case QChar::Script_Gurmukhi:
        return QFontDatabase::Gurmukhi;
    case QChar::Script_Gujarati:
        return QFontDatabase::Gujarati;
    case QChar::Script_Oriya:
        return QFontDatabase::Oriya;
    case QChar::Script_Tamil:
        return QFontDatabase::Tamil;
    case QChar::Script_Telugu:
        return QFontDatabase::Telugu;
    case QChar::Script_Kannada:
        return QFontDatabase::Kannada;
    case QChar::Script_Malayalam:
        return QFontDatabase::Malayalam;
    case QChar::Script_Sinhala:
        return QFontDatabase::Sinhala;
    case QChar::Script_Khmer:
        return QFontDatabase::Khmer;
    default:
        return std::nullopt;
    }
}

// unknown has to stay the zero value, because the zero-initialised table below relies on it to
// mean "not asked yet".
enum class Support : int { unknown, supported, unsupported };

bool isSupported(QFontDatabase::WritingSystem system)
{
    // The installed fonts are read once per run.
    static std::array<std::atomic<Support>, QFontDatabase::WritingSystemsCount> known{};
    // Relaxed order is enough: the slot publishes no other data, and two threads that both find it
    // unknown merely repeat the query.
    auto& slot = known[system];
    Support support = slot.load(std::memory_order_relaxed);
    if (support == Support::unknown) {
        support =
            QFontDatabase::families(system).isEmpty() ? Support::unsupported : Support::supported;
        slot.store(support, std::memory_order_relaxed);
    }
    return support == Support::supported;
}

// Syriac, at U+0700, comes first of the scripts above.
constexpr char32_t firstShapedCodePoint = 0x0700;

} // namespace

QString withUnshapeableLettersReplaced(QString text)
{
    QString result;
    bool changed = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        char32_t codePoint = c.unicode();
        qsizetype width = 1;
        // A valid surrogate pair is one code point and is replaced by a single U+FFFD, so the
        // result can be shorter than the input. A lone surrogate is looked up by itself and kept.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(c, text.at(i + 1));
            width = 2;
        }
        // Cheap way out for Latin, Greek, Cyrillic and the like, which skips the script lookup.
        const auto system = codePoint < firstShapedCodePoint
                                ? std::nullopt
                                : shapedWritingSystem(QChar::script(codePoint));
        if (system && !isSupported(*system)) {
            // The first replacement copies everything before it; from then on each kept code point
            // has to be appended too.
            if (!changed) {
                result.reserve(text.size());
                result.append(QStringView(text).first(i));
                changed = true;
            }
            result.append(QChar::ReplacementCharacter);
        } else if (changed) {
            result.append(QStringView(text).sliced(i, width));
        }
        i += width - 1;
    }
    return changed ? result : text;
}

} // namespace postScripts
