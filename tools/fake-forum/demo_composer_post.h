#pragma once

// A post and a reply written by the program's own composer export: the post HTML of composer
// documents holding every kind of block embed (formats, headings, nested lists, alignment,
// colours, a card link, rolled dice, a note, an image, a video and a poll), written once when
// first asked for. "{pic}", "{video}" and "{forum}" stand for the fake forum's picture host,
// video host and web site.
const char* demoComposerPostHtml();
const char* demoComposerReplyHtml();
