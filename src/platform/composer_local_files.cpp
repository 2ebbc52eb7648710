/*
 * Sorts a source text into a local path, a path on another machine, or no local file at all.
 * Remembering a pick and asking for a path both go through classify, so the set holds and is
 * searched for the same normalised form.
 */
#include "platform/composer_local_files.h"

#include "utils/text_rules.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

struct LocalSource {
    // The path to open, with forward slashes.
    QString path;
    // It names another machine.
    bool remoteHost = false;
};

// Needs a separator after the colon: "C:\a" passes, while "C:a" does not and ends in classify's
// last branch as a plain path.
bool isDrivePath(const QString& text)
{
    return text.size() >= 3 && text.at(0).isLetter() && text.at(0).unicode() < 0x80 &&
           text.at(1) == QLatin1Char(':') &&
           (text.at(2) == QLatin1Char('/') || text.at(2) == QLatin1Char('\\'));
}

// A URL scheme of two or more characters; a single letter before ":" is a drive.
bool hasUrlScheme(const QString& text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(text).hasMatch();
}

std::optional<LocalSource> classify(const QString& source)
{
    const QString text = text::trimmed(source);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QString path;
    bool remoteHost = false;
    if (isDrivePath(text)) {
        path = text;
    } else if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(text);
        if (!url.isValid()) {
            return std::nullopt;
        }
        path = url.path(QUrl::FullyDecoded);
        if (!url.host().isEmpty()) {
            path = QStringLiteral("//") + url.host(QUrl::FullyDecoded) + path;
            remoteHost = true;
        } else if (path.size() >= 4 && path.at(0) == QLatin1Char('/') && isDrivePath(path.mid(1))) {
            path = path.mid(1);
        }
    } else if (hasUrlScheme(text)) {
        return std::nullopt;
    } else {
        path = text;
    }
    // Done before the test for two leading slashes, so that "\\host\a.png" is recognised as remote
    // too.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // Two leading separators name a host (and "//?/" or "//./" a device namespace).
    if (path.startsWith(QLatin1String("//"))) {
        remoteHost = true;
    }
    return LocalSource{path, remoteHost};
}

} // namespace

void ComposerLocalFiles::rememberPicked(const QString& path)
{
    if (const std::optional<LocalSource> local = classify(path)) {
        m_picked.insert(local->path);
    }
}

std::optional<QString> ComposerLocalFiles::openablePath(const QString& source) const
{
    const std::optional<LocalSource> local = classify(source);
    // The lookup compares exact text, case included. Whether the file exists is not checked here.
    if (!local || (local->remoteHost && !m_picked.contains(local->path))) {
        return std::nullopt;
    }
    return local->path;
}

ComposerLocalFiles& composerLocalFiles()
{
    // Created on the first call and kept until the program ends.
    static ComposerLocalFiles files;
    return files;
}
