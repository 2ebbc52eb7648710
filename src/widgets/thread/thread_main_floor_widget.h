#pragma once

#include "models/author_identity.h"
#include "models/thread/thread_main.h"

#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <limits>

class AppContext;
class PelorandHtmlWidget;
class PillBadge;
class ThreadCardFrame;

// The card of a thread's main post on page 1: author header, counter pills (recommends,
// replies, reads, then "投票贴" and "视频贴" when they apply), the post body and the thread's
// video. It never navigates: taps leave as signals. The card lives as long as its page shows the
// thread: a new width or a reloaded thread with the same post keep the post body, so what the
// reader did inside it (an expanded image, an open details block, a chosen poll option, a
// playing video) stays.
// Keys: thread-main-floor-card, thread-main-content-column, thread-main-content, the pills
// thread-main-pill-recommend, -replies, -read, -vote and -video.
class ThreadMainFloorWidget final : public QWidget {
    Q_OBJECT

public:
    ThreadMainFloorWidget(AppContext& context, ThreadMain thread,
                          double maxContentWidth = std::numeric_limits<double>::infinity(),
                          QWidget* parent = nullptr);
    ~ThreadMainFloorWidget() override;

    const ThreadMain& thread() const { return m_thread; }
    // Shows the thread as loaded again. When the post is unchanged (its author, content and
    // video) the body is kept and only the counters change; otherwise the content is built anew.
    void setThread(ThreadMain thread);

    double maxContentWidth() const { return m_maxContentWidth; }
    // Infinite: no limit.
    void setMaxContentWidth(double maxContentWidth);

    PelorandHtmlWidget* postBody() const { return m_postBody; }

Q_SIGNALS:
    void linkTapped(const QString& href);
    void openPhotoGalleryRequested(const QStringList& imageUrls, int index,
                                   const QStringList& saveImageUrls, const QVariantList& heroTags);
    void userHomeRequested(const AuthorIdentity& identity);

private:
    // Builds the card's content anew for the current thread.
    void rebuild();
    // Brings the counts to the pills.
    void applyCounts();

    AppContext& m_context;
    ThreadMain m_thread;
    double m_maxContentWidth;
    ThreadCardFrame* m_card;
    QWidget* m_content = nullptr;
    PillBadge* m_recommendPill = nullptr;
    PillBadge* m_repliesPill = nullptr;
    PillBadge* m_readPill = nullptr;
    PelorandHtmlWidget* m_postBody = nullptr;
};
