#pragma once

#include <QString>

#include <optional>

// An image file the user chose for a post, a poll option or a message.
struct PickedComposerImage {
    // The full local path of the file.
    QString path;
    // The file name shown to the user.
    QString name;
    // None when the length could not be read.
    std::optional<qint64> sizeBytes;

    friend bool operator==(const PickedComposerImage&, const PickedComposerImage&) = default;
};
