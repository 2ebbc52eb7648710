#pragma once

#include "models/user_home/user_home_thread_title.h"
#include "widgets/mention/mention_card_parts.h"

#include <optional>

class ClampedLabel;
class ThreadTitleBlurMask;

// One thread of a user's lists (and of the favourites): when it was posted and last replied
// to, its title (a play icon before it for a video thread) with the summary, covered while it
// is a spoiler and masking applies, and its statistics (a lock when locked; views, lights,
// replies). The whole card is one tap target: tapped() opens the thread.
class UserHomeThreadCard final : public MentionCardShell {
    Q_OBJECT

public:
    // maskSpoilers: spoiler titles are covered unless the thread is the reader's own.
    UserHomeThreadCard(const UserHomeThreadTitle& thread, bool maskSpoilers,
                       const std::optional<QString>& currentPuid, QWidget* parent = nullptr);

    const UserHomeThreadTitle& thread() const { return m_thread; }
    ThreadTitleBlurMask* titleMask() const { return m_mask; }
    // Shows a new title of the thread (an edit saved it).
    void setTitle(const QString& title);

    // The current puid, trimmed, is not empty and equals the thread's puid in decimal.
    static bool isCurrentUserThread(const std::optional<QString>& currentPuid, qint64 puid);
    // "yyyy-MM-dd HH:mm:ss" in local time; empty for a time no date can hold.
    static QString timeText(const QDateTime& time);

private:
    UserHomeThreadTitle m_thread;
    ClampedLabel* m_title = nullptr;
    ThreadTitleBlurMask* m_mask;
};
