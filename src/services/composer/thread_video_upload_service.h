#pragma once

#include "models/composer/composer_attachment.h"
#include "utils/user_facing_exception.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

// A video upload failed; the message is shown as it is.
class ThreadVideoUploadException : public UserFacingException {
public:
    using UserFacingException::UserFacingException;
};

// The user cancelled the video picker, or the upload was called off.
class ThreadVideoUploadCanceledException final : public ThreadVideoUploadException {
public:
    static inline const QString canceledMessage = QStringLiteral("已取消选择视频。");

    ThreadVideoUploadCanceledException()
        : ThreadVideoUploadException(canceledMessage)
    {}
};

// Uploads a composer video as soon as it is added, long before the post is sent, and answers
// the attachment with the same id, uploaded, with its remote address.
class ThreadVideoUploadService {
public:
    // A video whose length could not be read cannot be checked against the forum's limit.
    static inline const QString missingDurationMessage =
        QStringLiteral("当前视频缺少时长信息，无法校验发送限制，请重新选择视频后再试。");

    virtual ~ThreadVideoUploadService() = default;

    // Fails with ThreadVideoUploadCanceledException when the user cancels the picker or the
    // upload is cancelled, with ThreadVideoUploadException for the upload's own failures (a
    // picked file whose length cannot be read is refused with missingDurationMessage before
    // anything is read or sent).
    virtual QCoro::Task<ComposerAttachment> uploadVideo(ComposerAttachment attachment) = 0;
    // Calls off every running upload of the attachment: each then fails with
    // ThreadVideoUploadCanceledException. Nothing happens when none runs.
    virtual void cancelUpload(const QString& attachmentId) = 0;
    // Lets the user choose the file of an attachment that has none yet, before anything shows
    // it: the attachment with the file's path, name, size and length, ready for uploadVideo().
    // Fails as uploadVideo() does for a cancelled pick or a file it refuses. A service that
    // picks nothing itself answers the attachment as it is.
    virtual QCoro::Task<ComposerAttachment> pickVideo(ComposerAttachment attachment);
};

// Stands in where no upload can be made: after a short wait on a timer (the UI thread goes on
// meanwhile) every call answers the attachment uploaded to placeholder addresses. A cancelled
// upload, or one still waiting when the service goes, fails as cancelled; the waits never touch
// the service after it is gone.
class StubThreadVideoUploadService final : public ThreadVideoUploadService {
public:
    static constexpr std::chrono::milliseconds defaultDelay{760};
    // The byte count answered for a video that has none.
    static constexpr qint64 placeholderBytes = 16'777'216;

    explicit StubThreadVideoUploadService(std::chrono::milliseconds delay = defaultDelay);
    ~StubThreadVideoUploadService() override;

    QCoro::Task<ComposerAttachment> uploadVideo(ComposerAttachment attachment) override;
    void cancelUpload(const QString& attachmentId) override;

    std::chrono::milliseconds delay() const { return m_delay; }

    // The attachment as the stand-by answers it: uploaded, progress 1, remote address
    // "stub://video/<id>", signed address with "?auth_key=stub", its thumbnail or
    // "stub://video/<id>/cover", its byte count or placeholderBytes.
    static ComposerAttachment uploadedPlaceholder(const ComposerAttachment& attachment);

private:
    std::chrono::milliseconds m_delay;
    // The parent of the running waits, each named after its attachment's id.
    std::unique_ptr<QObject> m_waits;
};
