/*
 * Takes a poll draft through checks, picture uploads and one or two creation requests, with
 * createVote as the entry that orders these steps. Each step hands a draft or a value to the next,
 * and failures travel as VoteCreateException, whose two flags say whether the user must change
 * something and whether a second attempt makes sense. createVote reads the retry flag to decide on
 * the fallback version. The static helpers touch no service state, so checking, body building and
 * answer decoding work without a client. The body builder relies on the checks and uploads having
 * run before it.
 */
#include "services/vote/vizu_vote_create_service.h"

#include "models/model_parsing.h"
#include "network/app_http_client.h"
#include "network/auth_interceptor.h"
#include "services/composer/composer_image_upload_service.h"
#include "utils/json.h"
#include "utils/text_rules.h"

#include <array>

namespace {

const QByteArray kCreateVoteAccept = QByteArrayLiteral("application/json, text/plain, */*");
const QByteArray kCreateVoteContentType = QByteArrayLiteral("application/json;charset=UTF-8");

// Messages of the forum that name something the user must change, tested in this order.
const std::array<QString, 11> kUserInputMarkers = {
    QStringLiteral("请填写"),   QStringLiteral("请选择"),       QStringLiteral("标题重复"),
    QStringLiteral("选项重复"), QStringLiteral("选项不能为空"), QStringLiteral("投票标题"),
    QStringLiteral("不能少于"), QStringLiteral("不能超过"),     QStringLiteral("最多可选数量"),
    QStringLiteral("截止"),     QStringLiteral("单选"),
};

// The flags are user-input error first, retryable second. With the second one false, createVote
// passes the error on without trying the fallback version.
[[noreturn]] void failUserInput(const QString& message)
{
    throw VoteCreateException(message, true, false);
}

[[noreturn]] void failRetryable(const QString& message)
{
    throw VoteCreateException(message, false, true);
}

// A normal poll must leave at least one option unchosen: 5 options allow up to 4 choices, 3
// options allow 2. Two options, or a picture poll of whatever size, allow exactly 1.
int largestSelectionLimit(const ThreadVoteDraft& draft)
{
    if (draft.type == ThreadVoteType::dualImage || draft.options.size() < 3) {
        return 1;
    }
    return int(draft.options.size() - 1);
}

QString optionNumber(qsizetype index)
{
    return QString::number(index + 1);
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

} // namespace

VizuVoteCreateService::VizuVoteCreateService(AppHttpClient& client,
                                             ComposerImageUploadService& imageUpload)
    : m_client(client)
    , m_imageUpload(imageUpload)
{}

// The order of the checks decides which message the user sees, and later checks lean on earlier
// ones: the selection limit is worked out after the draft is known to have two options or more.
void VizuVoteCreateService::validateDraft(const ThreadVoteDraft& draft)
{
    if (text::trimmed(draft.title).isEmpty()) {
        failUserInput(QStringLiteral("请填写投票标题。"));
    }
    if (draft.options.size() < 2) {
        failUserInput(QStringLiteral("投票至少需要 2 个选项。"));
    }
    // Messages count options from 1, so a blank text at index 0 is reported as option 1.
    for (qsizetype i = 0; i < draft.options.size(); ++i) {
        if (text::trimmed(draft.options.at(i).content).isEmpty()) {
            failUserInput(QStringLiteral("请填写选项 ") + optionNumber(i) +
                          QStringLiteral(" 的描述。"));
        }
    }
    // An absent deadline passes here, and buildRequestBody then leaves the key out. A given one
    // must lie in 1 to 7, both ends included.
    if (draft.deadlineDays && (*draft.deadlineDays < 1 || *draft.deadlineDays > 7)) {
        failUserInput(QStringLiteral("投票截止天数必须在 1 到 7 天之间。"));
    }
    const int largest = largestSelectionLimit(draft);
    if (draft.userOptionLimit < 1 || draft.userOptionLimit > largest) {
        failUserInput(QStringLiteral("最多可选数量必须在 1 到 ") + QString::number(largest) +
                      QStringLiteral(" 之间。"));
    }
    // A normal poll is done at this point; what follows concerns picture polls.
    if (draft.type == ThreadVoteType::normal) {
        return;
    }
    // Fewer than two options were refused above, so this catches picture polls with three or more.
    if (draft.options.size() != 2) {
        failUserInput(QStringLiteral("双图投票必须包含 2 个选项。"));
    }
    for (qsizetype i = 0; i < draft.options.size(); ++i) {
        const std::optional<ComposerAttachment>& picture = draft.options.at(i).imageAttachment;
        if (!picture) {
            failUserInput(QStringLiteral("请为选项 ") + optionNumber(i) +
                          QStringLiteral(" 选择图片。"));
        }
        if (picture->type != ComposerAttachmentType::image) {
            failUserInput(QStringLiteral("选项 ") + optionNumber(i) +
                          QStringLiteral(" 的附件不是图片。"));
        }
    }
}

// Does no checking of its own. Texts are trimmed here again because validateDraft tests the
// trimmed form but leaves the draft as the user typed it.
QByteArray VizuVoteCreateService::buildRequestBody(const ThreadVoteDraft& draft)
{
    Json options = Json::array();
    for (const ThreadVoteOptionDraft& option : draft.options) {
        options.push_back(utf8(text::trimmed(option.content)));
    }
    Json body = Json::object();
    body["optionList"] = std::move(options);
    body["title"] = utf8(text::trimmed(draft.title));
    body["userOptionLimit"] = draft.userOptionLimit;
    body["votingType"] = draft.type == ThreadVoteType::dualImage ? 1 : 0;
    if (draft.deadlineDays) {
        body["deadLine"] = *draft.deadlineDays;
    }
    // A picture poll sends its option texts twice: in optionList like a normal poll, and here
    // paired with the picture addresses, in the same order.
    if (draft.type == ThreadVoteType::dualImage) {
        Json pictures = Json::array();
        for (const ThreadVoteOptionDraft& option : draft.options) {
            Json entry = Json::object();
            entry["content"] = utf8(text::trimmed(option.content));
            // A missing picture or address turns into an empty text instead of an error, so
            // ensureImageAttachmentsReady has to run before this for picture polls.
            entry["attachment"] = utf8(text::trimmed(
                option.imageAttachment ? option.imageAttachment->remoteUrl.value_or(QString())
                                       : QString()));
            pictures.push_back(std::move(entry));
        }
        body["optionVoteList"] = std::move(pictures);
    }
    return json::dump(body);
}

// A marker may stand anywhere in the message, so a longer sentence holding "不能超过" counts. A blank
// message does not, which leaves the failure retryable.
bool VizuVoteCreateService::isUserInputFailureMessage(const QString& message)
{
    const QString trimmedMessage = text::trimmed(message);
    if (trimmedMessage.isEmpty()) {
        return false;
    }
    for (const QString& marker : kUserInputMarkers) {
        if (trimmedMessage.contains(marker)) {
            return true;
        }
    }
    return false;
}

// Tests from the outside in: HTTP status, JSON shape, the code inside the body, then the id. An
// HTTP 200 answer can therefore still fail. For example, code 200 with data 0 gives
// missingIdMessage, while another code with msg "标题重复" gives a user-input error that is not
// retried.
qint64 VizuVoteCreateService::decodeAnswer(int statusCode, const QByteArray& body)
{
    if (statusCode != 200) {
        failRetryable(QStringLiteral("投票发送失败（") + QString::number(statusCode) +
                      QStringLiteral("）。"));
    }
    const Json answer = json::tryParse(body);
    if (answer.is_discarded() || !answer.is_object()) {
        failRetryable(malformedMessage);
    }
    if (model_parsing::parseInt(json::member(answer, "code")) == 200) {
        const std::optional<qint64> id =
            model_parsing::parseNullableInt(json::member(answer, "data"));
        if (id && *id > 0) {
            return *id;
        }
        failRetryable(missingIdMessage);
    }
    // An absent or blank msg is replaced by failedMessage, which holds none of the markers and so
    // comes out as retryable.
    const QString message =
        text::trimOrAbsent(model_parsing::parseNullableString(json::member(answer, "msg")))
            .value_or(failedMessage);
    const bool userInput = isUserInputFailureMessage(message);
    throw VoteCreateException(message, userInput, !userInput);
}

QUrl VizuVoteCreateService::createVoteUrl(const std::optional<QString>& apiVersionOverride) const
{
    // A blank override counts as none, and the configured version is used. With the fallback
    // version the path reads /1/8.0.0/bbsintapi/vote/v1/createVote; a "/" inside a version would
    // be encoded as %2F and add no segment.
    const std::optional<QString> override = text::trimOrAbsent(apiVersionOverride);
    const QString version = override.value_or(m_client.apiConfig().apiVersion());
    const ForumEndpoints& endpoints = m_client.endpoints();
    // The version is one path segment, whatever the settings hold.
    return QUrl(endpoints.origin(endpoints.apiGatewayHost) + QStringLiteral("/1/") +
                    QString::fromLatin1(QUrl::toPercentEncoding(version)) + QLatin1Char('/') +
                    createVotePath,
                QUrl::StrictMode);
}

// The draft is taken by value because the coroutine outlives the call expression: a reference
// could dangle once it suspends. The final draft, with its picture addresses, is returned beside
// the id.
QCoro::Task<VoteCreationResult> VizuVoteCreateService::createVote(ThreadVoteDraft draft)
{
    validateDraft(draft);
    if (draft.type == ThreadVoteType::dualImage) {
        // The draft is moved out here and is not usable until the next line assigns the prepared
        // one back.
        auto preparing = ensureImageAttachmentsReady(std::move(draft));
        draft = co_await std::move(preparing);
    }
    try {
        // The draft is copied into the attempt, since both the result and a possible second
        // attempt still need it.
        auto creating = createVoteOnce(draft, std::nullopt);
        const qint64 id = co_await std::move(creating);
        co_return VoteCreationResult{id, std::move(draft)};
    } catch (const VoteCreateException& error) {
        // A retry with the same version would repeat the same request, so the error is final when
        // the fallback is already configured.
        if (!error.isRetryable() || m_client.apiConfig().apiVersion() == fallbackApiVersion) {
            throw;
        }
    }
    // Stands after the handler because C++ does not allow co_await inside a catch block. Pictures
    // are not uploaded again, as they were prepared before the first attempt.
    auto retrying = createVoteOnce(draft, fallbackApiVersion);
    const qint64 id = co_await std::move(retrying);
    co_return VoteCreationResult{id, std::move(draft)};
}

// Each pass replaces the draft with one whose option i carries its finished picture, so the next
// pass builds on it and earlier results are kept.
QCoro::Task<ThreadVoteDraft>
VizuVoteCreateService::ensureImageAttachmentsReady(ThreadVoteDraft draft)
{
    for (qsizetype i = 0; i < draft.options.size(); ++i) {
        const std::optional<ComposerAttachment> picture = draft.options.at(i).imageAttachment;
        if (!picture) {
            failUserInput(QStringLiteral("请为选项 ") + optionNumber(i) +
                          QStringLiteral(" 选择图片。"));
        }
        ComposerAttachment ready = *picture;
        // An address of blanks counts as none and leads to an upload.
        if (text::trimmed(picture->remoteUrl.value_or(QString())).isEmpty()) {
            std::optional<QString> uploadFailure;
            try {
                auto uploading = m_imageUpload.uploadImage(*picture);
                ready = co_await std::move(uploading);
            } catch (const ComposerImageUploadException& error) {
                uploadFailure = error.message();
            }
            if (uploadFailure) {
                // Neither flag is set: the user has nothing to correct in the draft, and another
                // API version for the creation request would not mend an upload.
                throw VoteCreateException(*uploadFailure, false, false);
            }
        }
        // Pictures that already had an address are marked as finished too, so the returned draft
        // shows the same state for both kinds.
        ready = ready.copyWith({.uploadState = ComposerUploadState::uploaded, .progress = 1.0});
        QList<ThreadVoteOptionDraft> options = draft.options;
        options[i].imageAttachment = std::move(ready);
        draft = draft.copyWith(std::move(options));
    }
    co_return draft;
}

QCoro::Task<qint64> VizuVoteCreateService::createVoteOnce(ThreadVoteDraft draft,
                                                          std::optional<QString> apiVersionOverride)
{
    HttpResponse response;
    // Covers building the address and body as well as sending: a standard exception from them
    // becomes one retryable error. decodeAnswer stays outside, otherwise its own message and flags
    // could be replaced by sendFailedMessage.
    try {
        HttpRequest request = HttpRequest::post(
            createVoteUrl(apiVersionOverride), buildRequestBody(draft), kCreateVoteContentType,
            {{QByteArrayLiteral("accept"), kCreateVoteAccept},
             {QByteArrayLiteral("user-agent"), AuthInterceptor::userAgent}});
        request.maxBodyBytes = maxAnswerBytes;
        auto sending = m_client.send(std::move(request));
        response = co_await std::move(sending);
    } catch (const std::exception&) {
        failRetryable(sendFailedMessage);
    }
    co_return decodeAnswer(response.statusCode, response.body);
}
