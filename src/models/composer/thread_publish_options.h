#pragma once

#include <QString>

#include <optional>

enum class ThreadPublishDestination { mainBoard, theater };

enum class ThreadPublishVisibility { publicVisible, selfOnly };

// Where a thread goes and who sees it; a new thread goes public to the main board.
struct ThreadPublishOptions {
    ThreadPublishDestination destination = ThreadPublishDestination::mainBoard;
    ThreadPublishVisibility visibility = ThreadPublishVisibility::publicVisible;

    // The options of an existing thread: the theater zone or tag decides the destination, the
    // range "SELF_SEE" the visibility.
    static ThreadPublishOptions fromServerState(const QString& tagIds,
                                                const QString& visibilityRange, int zoneId);
    ThreadPublishOptions copyWith(std::optional<ThreadPublishDestination> newDestination,
                                  std::optional<ThreadPublishVisibility> newVisibility) const;

    friend bool operator==(const ThreadPublishOptions&, const ThreadPublishOptions&) = default;
};
