/*
 * Turns the HTTP answers of the video upload steps into values or failures, keeping no state
 * between calls. The three JSON readers follow one path: check the status, parse the body to an
 * object, compare its "code" as text, then take trimmed texts from "data". They differ in
 * strictness, since credentials and status reports throw a sentence for the user while the preview
 * address merely comes back as none. The object-storage reader searches the body for one tag
 * without parsing the rest.
 */
#include "services/composer/video_upload_answers.h"

#include "utils/json.h"
#include "utils/text_rules.h"

namespace videoUploadAnswers {

namespace {

[[noreturn]] void fail(const QString& message)
{
    throw ThreadVideoUploadException(message);
}

// The trimmed text form of a member; empty when absent or null.
QString memberText(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    return value.is_null() ? QString() : text::trimmed(json::textForm(value));
}

// Discarded stands both for text that does not parse and for valid JSON that is no object, such as
// [1], so callers need a single check.
Json objectOrDiscarded(const QByteArray& body)
{
    const Json parsed = json::tryParse(body);
    return parsed.is_object() ? parsed : Json(Json::value_t::discarded);
}

bool isCodeCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

} // namespace

HssCredentialsPayload readCredentials(int status, const QByteArray& body)
{
    if (status != 200) {
        fail(QStringLiteral("视频上传凭证请求失败（%1）。").arg(status));
    }
    const Json answer = objectOrDiscarded(body);
    if (answer.is_discarded()) {
        fail(kCredentialsBadFormat);
    }
    const QString code = memberText(answer, "code");
    // Tested before the general refusal so that a stale signature keeps its own exception type,
    // which a caller can catch apart from the others.
    if (code == QLatin1String("481")) {
        throw InvalidVideoUploadSignatureException();
    }
    // A missing code reads as empty text and therefore fails here too.
    if (code != QLatin1String("0")) {
        const QString message = memberText(answer, "msg");
        fail(message.isEmpty() ? QStringLiteral("视频上传凭证请求失败。") : message);
    }
    const Json& data = json::member(answer, "data");
    if (!data.is_object()) {
        fail(kCredentialsBadFormat);
    }
    HssCredentialsPayload payload;
    const QString fileSrc = memberText(data, "fileSrc");
    if (!fileSrc.isEmpty()) {
        payload.fileSrc = fileSrc;
    }
    HssTemporaryCredentials credentials{
        memberText(data, "accessKey"), memberText(data, "secretKey"),
        memberText(data, "token"),     memberText(data, "bucket"),
        memberText(data, "region"),    memberText(data, "objectKey")};
    // One empty text leaves the credentials unset without an error, so a caller must be ready for
    // a payload with neither an address nor credentials.
    if (!credentials.accessKey.isEmpty() && !credentials.secretKey.isEmpty() &&
        !credentials.token.isEmpty() && !credentials.bucket.isEmpty() &&
        !credentials.region.isEmpty() && !credentials.objectKey.isEmpty()) {
        payload.credentials = std::move(credentials);
    }
    return payload;
}

std::optional<QString> readUploadStatus(int status, const QByteArray& body)
{
    const QString trimmedBody = text::trimmed(QString::fromUtf8(body));
    if (status < 200 || status > 299) {
        fail(QStringLiteral("视频上传状态更新失败（%1）：").arg(status) + trimmedBody);
    }
    // An empty 2xx answer is a success without an address; it has to return before the format
    // check, which would refuse it.
    if (trimmedBody.isEmpty()) {
        return std::nullopt;
    }
    const Json answer = objectOrDiscarded(body);
    if (answer.is_discarded()) {
        fail(QStringLiteral("视频上传状态更新返回格式不正确。"));
    }
    const QString code = memberText(answer, "code");
    // Unlike in readCredentials(), a missing code passes here; a code that is present and not 0 is
    // a failure.
    if (!code.isEmpty() && code != QLatin1String("0")) {
        const QString message = memberText(answer, "msg");
        fail(message.isEmpty() ? QStringLiteral("视频上传状态更新失败。") : message);
    }
    const Json& data = json::member(answer, "data");
    if (!data.is_object()) {
        return std::nullopt;
    }
    const QString fileSrc = memberText(data, "fileSrc");
    return fileSrc.isEmpty() ? std::nullopt : std::optional(fileSrc);
}

std::optional<QString> readVideoAuth(int status, const QByteArray& body)
{
    if (status != 200) {
        return std::nullopt;
    }
    const Json answer = objectOrDiscarded(body);
    // Success is code 1 in this answer, whereas the other two readers expect 0.
    if (answer.is_discarded() || memberText(answer, "code") != QLatin1String("1")) {
        return std::nullopt;
    }
    const Json& data = json::member(answer, "data");
    if (!data.is_object()) {
        return std::nullopt;
    }
    const QString src = memberText(data, "src");
    return src.isEmpty() ? std::nullopt : std::optional(src);
}

std::optional<QString> objectStorageErrorCode(const QByteArray& body)
{
    const qsizetype open = body.indexOf("<Code>");
    if (open < 0) {
        return std::nullopt;
    }
    // The 6 is the length of the opening tag. For <Code>NoSuchKey</Code>, open is 0, start is 6
    // and close is 15, so 9 bytes are taken.
    const qsizetype start = open + 6;
    const qsizetype close = body.indexOf("</Code>", start);
    if (close < 0) {
        return std::nullopt;
    }
    const QByteArray code = body.mid(start, close - start).trimmed();
    if (code.isEmpty() || code.size() > 64) {
        return std::nullopt;
    }
    for (const char c : code) {
        if (!isCodeCharacter(c)) {
            return std::nullopt;
        }
    }
    // Each byte has passed isCodeCharacter(), so the code is plain ASCII and the Latin-1 reading
    // cannot alter it.
    return QString::fromLatin1(code);
}

} // namespace videoUploadAnswers
