#pragma once

#include "models/composer/composer_attachment.h"

#include <QList>
#include <QString>

#include <optional>

struct PelorandVoteEmbedData;

// The forum's poll kinds: text options, or exactly two picture options.
enum class ThreadVoteType { normal, dualImage };

QString threadVoteTypeName(ThreadVoteType type);

struct ThreadVoteOptionDraft {
    QString content;
    std::optional<ComposerAttachment> imageAttachment;

    // {"content": trimmed content, "imageSource": the picture's local path, else its remote
    // address, else null} as compact JSON.
    QString configurationSignature() const;

    friend bool operator==(const ThreadVoteOptionDraft&, const ThreadVoteOptionDraft&) = default;
};

// The poll as the forum's poll creation wants it.
struct ThreadVoteDraft {
    ThreadVoteType type = ThreadVoteType::normal;
    QString title;
    int userOptionLimit = 1;
    std::optional<int> deadlineDays;
    QList<ThreadVoteOptionDraft> options;

    // The poll of a document's vote embed; option pictures become image attachments whose ids
    // stay unique within the poll.
    static ThreadVoteDraft fromEmbedData(const PelorandVoteEmbedData& embed);

    // Changes exactly when the poll's configuration changes: uploading a picture keeps it,
    // choosing another picture changes it.
    QString configurationSignature() const;
    // Whether the forum accepts the poll; the deadline is checked by the poll creation.
    bool isReadyForSubmit() const;
    ThreadVoteDraft copyWith(QList<ThreadVoteOptionDraft> newOptions) const;

    friend bool operator==(const ThreadVoteDraft&, const ThreadVoteDraft&) = default;
};

// FNV-1a over the UTF-16 code units: the same number for the same text in every run.
quint32 composerTextHash(const QString& text);
