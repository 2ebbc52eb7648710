#pragma once

#include "services/composer/thread_video_upload_service.h"

#include <QUrl>

#include <memory>

class AppHttpClient;
class AuthSessionManager;
class Clock;
class ComposerLocalFiles;
class ComposerVideoPickerService;
class VideoUploadConfigService;

// Uploads a composer video to the forum: picks the file when the attachment has none, hashes it
// (streamed, off the UI thread), asks the upload-signing service for temporary object-storage
// credentials with a request signed by the channel's signing value (one configuration refresh
// and one retry on a stale signature), puts the file into the bucket with the storage's header
// signature (streamed from the file, without an overall deadline), reports the upload, and
// answers the attachment with its address and, where the forum grants one, a signed preview
// address.
//
// Addresses are built only from checked parts: bucket and region must be DNS labels and the
// channel's host a bare host name, and the object key is encoded segment by segment, so no
// answer can send the file or the credentials elsewhere. Temporary credentials and the signing
// value reach no message or log line; a refused PUT reports its status and the storage's error
// code, never its answer. A UNC path or host-named file: address is opened only when the
// program's own picker returned it in this run.
//
// The collaborators (client, session, configuration service, picker, clock) outlive every
// upload; the service itself may go while an upload runs, which then goes on to its end.
class VizuThreadVideoUploadService final : public ThreadVideoUploadService {
public:
    // The largest answer read from the signing service, the bucket and the forum.
    static constexpr qint64 maxAnswerBytes = 256 * 1024;

    VizuThreadVideoUploadService(AuthSessionManager& session, AppHttpClient& client,
                                 VideoUploadConfigService& configs,
                                 std::shared_ptr<ComposerVideoPickerService> picker,
                                 const Clock* clock = nullptr,
                                 const ComposerLocalFiles* files = nullptr);
    ~VizuThreadVideoUploadService() override;

    QCoro::Task<ComposerAttachment> uploadVideo(ComposerAttachment attachment) override;
    // The device picker's file, its length read; one without a readable length is refused.
    QCoro::Task<ComposerAttachment> pickVideo(ComposerAttachment attachment) override;
    // Ends the upload of the attachment at its next step with ThreadVideoUploadCanceledException.
    void cancelUpload(const QString& attachmentId) override;

    QUrl credentialsUri() const;
    QUrl uploadStatusUri() const;
    QUrl videoAuthUri() const;

    struct Context;

private:
    std::shared_ptr<Context> m_context;
};
