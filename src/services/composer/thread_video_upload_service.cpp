/*
 * Supplies the default picking step, which hands the attachment back unchanged, and an upload that
 * does nothing but wait on a timer. Each upload creates one wait object under a common parent,
 * named after the attachment's id, and its coroutine suspends until that object signals.
 * Cancelling finds the waits by name and deletes them; destroying the service deletes the parent
 * and the waits with it. Either way the suspended upload resumes without its signal and ends in
 * the cancelled exception.
 */
#include "services/composer/thread_video_upload_service.h"

#include "utils/next_signal.h"

#include <QPointer>
#include <QTimer>

namespace {

// One pretended upload: a single-shot timer that says when it has run out.
class PlaceholderUploadWait final : public QObject {
    Q_OBJECT

public:
    PlaceholderUploadWait(const QString& attachmentId, std::chrono::milliseconds delay,
                          QObject* parent)
        : QObject(parent)
        , m_timer(this)
    {
        // The object name is the key cancelUpload() searches by, so several uploads of one
        // attachment share it and are cancelled together.
        setObjectName(attachmentId);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &PlaceholderUploadWait::elapsed);
        m_timer.start(delay);
    }

Q_SIGNALS:
    void elapsed();

private:
    QTimer m_timer;
};

} // namespace

QCoro::Task<ComposerAttachment> ThreadVideoUploadService::pickVideo(ComposerAttachment attachment)
{
    co_return attachment;
}

StubThreadVideoUploadService::StubThreadVideoUploadService(std::chrono::milliseconds delay)
    : m_delay(delay)
    , m_waits(std::make_unique<QObject>())
{}

StubThreadVideoUploadService::~StubThreadVideoUploadService() = default;

QCoro::Task<ComposerAttachment>
StubThreadVideoUploadService::uploadVideo(ComposerAttachment attachment)
{
    auto* wait = new PlaceholderUploadWait(attachment.id, m_delay, m_waits.get());
    // QPointer turns null once the wait is deleted, so the check after the co_await can test it
    // without touching freed memory.
    const QPointer<PlaceholderUploadWait> guard(wait);
    const auto elapsed = co_await nextSignal(wait, &PlaceholderUploadWait::elapsed);
    // The service may be gone by now: only the guard is touched.
    if (!elapsed || !guard) {
        throw ThreadVideoUploadCanceledException();
    }
    // Deletion is deferred because this coroutine may be running inside the wait's own elapsed()
    // emission, which the object has to outlive.
    guard->deleteLater();
    co_return uploadedPlaceholder(attachment);
}

void StubThreadVideoUploadService::cancelUpload(const QString& attachmentId)
{
    const auto waits =
        m_waits->findChildren<PlaceholderUploadWait*>(attachmentId, Qt::FindDirectChildrenOnly);
    for (PlaceholderUploadWait* wait : waits) {
        delete wait;
    }
}

ComposerAttachment
StubThreadVideoUploadService::uploadedPlaceholder(const ComposerAttachment& attachment)
{
    const QString remote = QStringLiteral("stub://video/") + attachment.id;
    ComposerAttachment uploaded = attachment;
    uploaded.uploadState = ComposerUploadState::uploaded;
    uploaded.progress = 1.0;
    uploaded.remoteUrl = remote;
    uploaded.signedRemoteUrl = QString(remote + QStringLiteral("?auth_key=stub"));
    if (!uploaded.thumbnailUrl) {
        uploaded.thumbnailUrl = QString(remote + QStringLiteral("/cover"));
    }
    if (!uploaded.bytes) {
        uploaded.bytes = placeholderBytes;
    }
    return uploaded;
}

#include "thread_video_upload_service.moc"
