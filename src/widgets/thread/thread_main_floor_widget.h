#pragma once

#include "models/author_identity.h"
#include "models/thread/thread_main.h"

#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <limits>

class AppContext;
class PelorandHtmlWidget;

// The card of a thread's main post on page 1: author header, counter pills (recommends,
// replies, reads, then "投票贴" and "视频贴" when they apply), the post body and the thread's
// video. It never navigates: taps leave as signals.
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
    double maxContentWidth() const { return m_maxContentWidth; }
    PelorandHtmlWidget* postBody() const { return m_postBody; }

Q_SIGNALS:
    void linkTapped(const QString& href);
    void openPhotoGalleryRequested(const QStringList& imageUrls, int index,
                                   const QStringList& saveImageUrls, const QVariantList& heroTags);
    void userHomeRequested(const AuthorIdentity& identity);

private:
    AppContext& m_context;
    ThreadMain m_thread;
    double m_maxContentWidth;
    PelorandHtmlWidget* m_postBody = nullptr;
};
