// The answers of the video upload road: the signing service's credentials and status answers,
// the forum's preview grant and the object storage's error body. Each gives its result or its
// own sentence; nothing else escapes.
#include "fuzz_support.h"

#include "services/composer/video_upload_answers.h"

namespace answers = videoUploadAnswers;

namespace {

constexpr const char* kTarget = "fuzz_video_upload_answers";

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    const QByteArray body = fuzz::bytes(data, size);
    {
        // Each block has its own time bound, which ends with the block, so a slow reader is not
        // hidden by, or blamed on, the ones before it.
        fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
        try {
            // The status is fixed at 200, so the body alone decides the outcome. The file address
            // and the credentials are both optional, and only what is present is checked.
            const HssCredentialsPayload payload = answers::readCredentials(200, body);
            if (payload.fileSrc && payload.fileSrc->isEmpty()) {
                fuzz::fail(kTarget, QStringLiteral("an empty file address was kept"));
            }
            if (const auto& credentials = payload.credentials) {
                for (const QString& part :
                     {credentials->accessKey, credentials->secretKey, credentials->token,
                      credentials->bucket, credentials->region, credentials->objectKey}) {
                    // Credentials count only as a whole: one empty part out of the six fails, even
                    // if the other five are filled.
                    if (part.isEmpty()) {
                        fuzz::fail(kTarget, QStringLiteral("credentials with an empty part"));
                    }
                }
            }
        } catch (const ThreadVideoUploadException&) {
        }
    }
    {
        fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
        try {
            // No address at all is a valid status answer. An address that is present but empty is
            // not.
            if (const auto fileSrc = answers::readUploadStatus(200, body);
                fileSrc && fileSrc->isEmpty()) {
                fuzz::fail(kTarget, QStringLiteral("an empty status address was kept"));
            }
        } catch (const ThreadVideoUploadException&) {
        }
    }
    {
        fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
        // Unlike the blocks above, this one catches nothing. Both readers here have to report an
        // unusable body as an empty optional, since an exception would leave runTarget.
        if (const auto src = answers::readVideoAuth(200, body); src && src->isEmpty()) {
            fuzz::fail(kTarget, QStringLiteral("an empty preview address was kept"));
        }
        if (const auto code = answers::objectStorageErrorCode(body)) {
            // A code of 64 characters passes and one of 65 fails. A '<' would mean that markup of
            // the error body was taken into the code.
            if (code->isEmpty() || code->size() > 64 || code->contains(QLatin1Char('<'))) {
                fuzz::fail(kTarget, QStringLiteral("an error code that is not a plain code"));
            }
        }
    }
    return 0;
}
