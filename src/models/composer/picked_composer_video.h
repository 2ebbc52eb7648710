#pragma once

#include <QString>

#include <chrono>
#include <optional>

// A video file the user chose for a post.
struct PickedComposerVideo {
    // The full local path of the file.
    QString path;
    // The file name shown to the user.
    QString name;
    // None when the length could not be read.
    std::optional<qint64> sizeBytes;
    // None when the video could not be opened or reported no length.
    std::optional<std::chrono::milliseconds> duration;

    friend bool operator==(const PickedComposerVideo&, const PickedComposerVideo&) = default;
};
