#pragma once

#include "models/composer/pelorand_dice_embed_data.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A node of a normalized post body, written as post HTML by appendHtml().
class ComposerNormalizedRichTextNode {
public:
    enum class Kind { Element, Text, Dice, Vote };

    virtual ~ComposerNormalizedRichTextNode() = default;
    virtual Kind kind() const = 0;
    virtual void appendHtml(QString& out) const = 0;
    QString toHtml() const;
};

using ComposerNormalizedNodePtr = std::shared_ptr<const ComposerNormalizedRichTextNode>;
using ComposerNormalizedNodeList = QList<ComposerNormalizedNodePtr>;

// An element with its attributes in the order they are written.
class ComposerNormalizedRichTextElementNode final : public ComposerNormalizedRichTextNode {
public:
    using Attributes = QList<QPair<QString, QString>>;

    explicit ComposerNormalizedRichTextElementNode(QString tagName, Attributes attributes = {},
                                                   ComposerNormalizedNodeList children = {});

    Kind kind() const override { return Kind::Element; }
    void appendHtml(QString& out) const override;

    const QString& tagName() const { return m_tagName; }
    const Attributes& attributes() const { return m_attributes; }
    std::optional<QString> attribute(QStringView name) const;
    const ComposerNormalizedNodeList& children() const { return m_children; }
    // area, base, br, col, embed, hr, img, input, link, meta, param, source, track, wbr: written
    // without children or a closing tag.
    bool isVoidElement() const;

private:
    QString m_tagName;
    Attributes m_attributes;
    ComposerNormalizedNodeList m_children;
};

// Plain characters, escaped when written.
class ComposerNormalizedRichTextTextNode final : public ComposerNormalizedRichTextNode {
public:
    explicit ComposerNormalizedRichTextTextNode(QString text);

    Kind kind() const override { return Kind::Text; }
    void appendHtml(QString& out) const override;
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// A dice, written as its dice tag.
class ComposerNormalizedDiceNode final : public ComposerNormalizedRichTextNode {
public:
    explicit ComposerNormalizedDiceNode(PelorandDiceEmbedData dice);

    Kind kind() const override { return Kind::Dice; }
    void appendHtml(QString& out) const override;
    const PelorandDiceEmbedData& dice() const { return m_dice; }

private:
    PelorandDiceEmbedData m_dice;
};

// A created poll: an empty div carrying the poll id and its display data.
class ComposerNormalizedVoteNode final : public ComposerNormalizedRichTextNode {
public:
    // The type is trimmed ("radio" when blank); every choice is trimmed, empty ones kept.
    ComposerNormalizedVoteNode(int voteId, QString title, int limit, const QString& type,
                               const QStringList& choices);

    Kind kind() const override { return Kind::Vote; }
    void appendHtml(QString& out) const override;

    int voteId() const { return m_voteId; }
    const QString& title() const { return m_title; }
    int limit() const { return m_limit; }
    const QString& type() const { return m_type; }
    const QStringList& choices() const { return m_choices; }
    // {"choices", "limit", "title", "type"} as compact JSON, characters beyond ASCII unescaped.
    QString dataVizuDataJson() const;

private:
    int m_voteId;
    QString m_title;
    int m_limit;
    QString m_type;
    QStringList m_choices;
};
