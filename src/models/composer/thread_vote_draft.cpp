/*
 * Converts a vote embed into an editable poll draft, checks the draft against the submission rules
 * and reduces it to JSON text that can be compared for equality. fromEmbedData turns each option's
 * picture address into an attachment with either a remote or a local source, and optionSignature
 * later reads that source back, both for a single option and for the whole poll. The readiness
 * check asks only whether an attachment is present, not how far its upload has got. Signatures are
 * computed from the current fields on every call, so there is no cached value to refresh after an
 * edit.
 */
#include "models/composer/thread_vote_draft.h"

#include "models/composer/embed_json.h"
#include "models/composer/pelorand_vote_embed_data.h"
#include "utils/json.h"
#include "utils/text_rules.h"

#include <QUrl>

#include <algorithm>

namespace {

bool looksRemote(const QString& text)
{
    const QString trimmed = text::trimmed(text);
    if (trimmed.isEmpty()) {
        return false;
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"data" || scheme == u"blob";
}

Json optionSignature(const ThreadVoteOptionDraft& option)
{
    Json object = Json::object();
    object["content"] = json::toStd(text::trimmed(option.content));
    Json source = nullptr;
    // The local path wins over the remote address, so an upload that merely adds remoteUrl to a
    // picked file leaves the signature as it was. An attachment with neither source gives null,
    // the same as no attachment.
    if (const auto& image = option.imageAttachment) {
        const QString local = text::trimmed(image->localPath.value_or(QString()));
        if (!local.isEmpty()) {
            source = json::toStd(local);
        } else if (image->remoteUrl) {
            source = json::toStd(text::trimmed(*image->remoteUrl));
        }
    }
    object["imageSource"] = std::move(source);
    return object;
}

} // namespace

QString threadVoteTypeName(ThreadVoteType type)
{
    return type == ThreadVoteType::dualImage ? QStringLiteral("dualImage")
                                             : QStringLiteral("normal");
}

quint32 composerTextHash(const QString& text)
{
    // Unsigned arithmetic wraps modulo 2^32, which the hash relies on. "a" (97) gives 3826002220;
    // an empty text returns the starting value unchanged.
    quint32 hash = 2166136261u;
    for (const QChar unit : text) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    return hash;
}

QString ThreadVoteOptionDraft::configurationSignature() const
{
    return embed_json::encode(optionSignature(*this));
}

ThreadVoteDraft ThreadVoteDraft::fromEmbedData(const PelorandVoteEmbedData& embed)
{
    ThreadVoteDraft draft;
    draft.type =
        embed.type == PelorandVoteType::image ? ThreadVoteType::dualImage : ThreadVoteType::normal;
    draft.title = embed.title;
    draft.deadlineDays = embed.deadlineDays;
    draft.userOptionLimit = embed.normalizedUserOptionLimit();
    for (qsizetype index = 0; index < embed.options.size(); ++index) {
        const auto& option = embed.options[index];
        ThreadVoteOptionDraft optionDraft{option.text, std::nullopt};
        // A missing or blank address leaves the option without an attachment; such an option still
        // keeps its place in the list.
        const QString url = text::trimmed(option.imageUrl.value_or(QString()));
        if (!url.isEmpty()) {
            const bool remote = looksRemote(url);
            const QString imageLabel = text::trimmed(option.imageLabel.value_or(QString()));
            const QString optionText = text::trimmed(option.text);
            // The id is built only from the poll type, position, untrimmed option text and trimmed
            // address, so converting the same embed twice gives equal ids. Option 0 of a normal
            // poll with the text "a" starts with "vote-option-normal-0-3826002220-", followed by
            // the hash of its address.
            ComposerAttachment image;
            // Two options with the same text and picture hash alike: the index keeps ids apart.
            image.id = QStringLiteral("vote-option-") + threadVoteTypeName(draft.type) +
                       QLatin1Char('-') + QString::number(index) + QLatin1Char('-') +
                       QString::number(composerTextHash(option.text)) + QLatin1Char('-') +
                       QString::number(composerTextHash(url));
            image.type = ComposerAttachmentType::image;
            // The state has to agree with the address stored below: a remote picture needs no
            // upload, a local one is still to be sent.
            image.uploadState =
                remote ? ComposerUploadState::uploaded : ComposerUploadState::pending;
            // The first text that is not blank wins: the picture's own label, then the option
            // text, then a fixed label, so the attachment is never unnamed.
            image.label = !imageLabel.isEmpty()   ? imageLabel
                          : !optionText.isEmpty() ? optionText
                                                  : QStringLiteral("投票图片");
            if (remote) {
                image.remoteUrl = url;
            } else {
                image.localPath = url;
            }
            image.thumbnailUrl = url;
            optionDraft.imageAttachment = std::move(image);
        }
        draft.options.append(std::move(optionDraft));
    }
    return draft;
}

// Title and option contents are trimmed first, so outer spaces do not count as a change. Options
// form an array, so swapping two different ones does. A missing deadline is null and stays
// distinct from 0 days.
QString ThreadVoteDraft::configurationSignature() const
{
    Json object = Json::object();
    object["type"] = json::toStd(threadVoteTypeName(type));
    object["title"] = json::toStd(text::trimmed(title));
    object["userOptionLimit"] = userOptionLimit;
    object["deadlineDays"] = deadlineDays ? Json(*deadlineDays) : Json(nullptr);
    Json list = Json::array();
    for (const auto& option : options) {
        list.push_back(optionSignature(option));
    }
    object["options"] = std::move(list);
    return embed_json::encode(object);
}

bool ThreadVoteDraft::isReadyForSubmit() const
{
    if (text::trimmed(title).isEmpty()) {
        return false;
    }
    const auto hasContent = [](const ThreadVoteOptionDraft& option) {
        return !text::trimmed(option.content).isEmpty();
    };
    // A picture poll needs exactly two options, a limit of one choice, and both a text and an
    // attachment on each option.
    if (type == ThreadVoteType::dualImage) {
        return options.size() == 2 && userOptionLimit == 1 &&
               std::all_of(options.cbegin(), options.cend(), [&](const auto& option) {
                   return hasContent(option) && option.imageAttachment.has_value();
               });
    }
    // A voter may never pick every option: four options allow up to 3 choices, three allow 2 and
    // two allow 1. Lists shorter than two also get 1 here, but the size test below refuses them.
    const qsizetype maximum = options.size() >= 3 ? options.size() - 1 : 1;
    return options.size() >= 2 && userOptionLimit >= 1 && userOptionLimit <= maximum &&
           std::all_of(options.cbegin(), options.cend(), hasContent);
}

// Only the options are replaced; userOptionLimit is carried over unadjusted. A ready text poll
// with four options and a limit of 3 stops being ready when copied with three options, because the
// maximum is then 2.
ThreadVoteDraft ThreadVoteDraft::copyWith(QList<ThreadVoteOptionDraft> newOptions) const
{
    ThreadVoteDraft copy = *this;
    copy.options = std::move(newOptions);
    return copy;
}
