#pragma once

#include <QSet>
#include <QString>

#include <optional>

// Which picture and video sources of a composer may be opened as local files. A local path or a
// file: URL without a host opens. A source that names another machine (a UNC path such as
// "\\host\share\a.png" or "//host/share/a.png", or a file: URL with a host) opens only when the
// program's own file picker returned it in this run: opening it would make Windows send the
// user's network credentials to that host, so one that came with pasted, restored or forum
// content is refused. Remote addresses (http, https, data: ...) are no local files.
class ComposerLocalFiles {
public:
    // Called by the device pickers with every path they return.
    void rememberPicked(const QString& path);

    // The path to open for the source, or none when it may not be opened as a local file.
    std::optional<QString> openablePath(const QString& source) const;

private:
    QSet<QString> m_picked;
};

// The program's one record of picked files, shared by the pickers and every composer upload,
// preview and crop.
ComposerLocalFiles& composerLocalFiles();
