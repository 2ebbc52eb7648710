#pragma once

#include <array>

// A demo post that uses every element the post view shows: headings, paragraphs, inline
// formats and styles, lists, quotes, code, a table, an inline emotion, large, tall, animated,
// vector and broken images, a dice, a card link, open and closed details, a poll, an embedded
// video and a long unbroken address, in mixed Chinese and Latin text. "{pic}" stands for the
// fake forum's picture host and "{forum}" for its web site.
extern const char* const demoShowcasePostHtml;

// Replies to it, the second quoting the first.
extern const std::array<const char*, 3> demoShowcaseReplyHtml;
