#pragma once

#include "models/composer/pelorand_card_link_embed_data.h"
#include "models/composer/pelorand_dice_embed_data.h"

#include <QString>
#include <QUrl>

#include <optional>

class HtmlNode;

// Which elements of post HTML get a view of their own, and the records those views show.
// A renderer asks in this order: card link, dice, poll; the later rules are not tried for a
// card-link anchor.

// An "a" whose "data-vizu-node" is "cardlink" or whose "data-type" is "card-link" (both
// trimmed, any case).
bool isCardLinkElement(const HtmlNode& element);

// The anchor's card: href = trimmed "href" (empty when missing); title = trimmed "data-name"
// when present, even blank, else trimmed "title" when present, else the trimmed text content;
// target = trimmed "target", "_blank" when missing. Without content (blank href) the anchor is
// rendered as an ordinary link.
PelorandCardLinkEmbedData buildCardLinkData(const HtmlNode& element);

// The roll of a "dice" element whose attributes read as a dice with complete, consistent
// results; none for any other element, and then a renderer shows the element's own markup as
// text.
std::optional<PelorandDiceEmbedData> rolledDiceOfElement(const HtmlNode& element);

// The poll of a "span" whose "data-type" is exactly "vote" and whose "data-vote-id" is an
// integer; none otherwise (the span keeps the default rendering).
std::optional<qint64> pollIdOfElement(const HtmlNode& element);

// The address a link of a post leads to: the trimmed href, read as a browser reads it
// (backslashes in a web address are slashes) and, when relative, resolved against the forum
// web site; an invalid QUrl when it is blank, names a share or a file ("\\host\share",
// "\path", "C:\path") or would not be handed to the system's launcher (see
// isLaunchableLink: javascript:, file:, data: and other schemes are refused).
QUrl resolvePostLinkUrl(const QString& href, const QUrl& forumSite);
