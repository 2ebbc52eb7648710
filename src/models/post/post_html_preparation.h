#pragma once

#include "models/post/post_element_rules.h"
#include "models/post/post_image_urls.h"

#include <QString>
#include <QStringList>
#include <QStringView>

class HtmlNode;

// The passes that prepare the tree of a post body before it is rendered. The body is parsed
// once (parseHtmlFragment); the passes change that tree in place. Every pass is iterative and
// linear in the size of the tree.

// The images of a post that open in the photo gallery, in document order; the three lists
// always have the same length.
struct PreparedImageGallery {
    QStringList imageUrls;
    QStringList saveImageUrls;
    QStringList heroTags;

    bool isEmpty() const { return imageUrls.isEmpty(); }
    friend bool operator==(const PreparedImageGallery&, const PreparedImageGallery&) = default;
};

// Attributes that the gallery pass writes on numbered images.
inline constexpr QStringView kPostGalleryIndexAttribute = u"data-pelorand-gallery-index";
inline constexpr QStringView kPostHeroTagAttribute = u"data-pelorand-hero-tag";

// Drops every "data-pelorand-*" attribute, so that a post cannot forge what the passes write.
void removeReservedPostAttributes(HtmlNode& root);

// Whether the text of a post may hold an escaped dice tag at all (it contains "dice"); a post
// without one skips restoreEscapedDiceElements.
bool mayHoldEscapedDice(QStringView html);

// Turns dice tags that arrived as escaped text ("&lt;dice version=..."), in text nodes whose
// parent is an element, into "dice" elements; text standing at the top level of the fragment
// and tags that do not read as a dice stay text. True when a node was replaced.
bool restoreEscapedDiceElements(HtmlNode& fragmentRoot);

// Numbers the images with a usable address that a post may load from: each gets
// "data-pelorand-gallery-index" (its position from 0) and "data-pelorand-hero-tag"
// (heroTagNamespace + ":image:" + position). The "src" attribute itself is not changed.
PreparedImageGallery prepareImageGallery(HtmlNode& fragmentRoot, const QString& heroTagNamespace,
                                         bool allowLocalSources = false);

// All passes in their order over the tree parsed from html: reserved attributes removed,
// escaped dice restored (only when html may hold one), images numbered.
PreparedImageGallery preparePostHtml(HtmlNode& fragmentRoot, QStringView html,
                                     const QString& heroTagNamespace,
                                     bool allowLocalSources = false);
