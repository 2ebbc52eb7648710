#pragma once

#include "models/mention/mention_light.h"
#include "models/mention/mention_reply.h"

#include <QString>
#include <QStringView>

#include <optional>

// The texts the mention cards derive from their records. Everything here is plain text except
// quoteHtml(), which the cards hand to the post renderer.
namespace mentionText {

// Lights on a reply: no operators "未知用户"; one: the name; two: "A 和 B 等 <lightNum> 人";
// three or more: "A 等 <operators listed> 人".
QString operatorsText(const MentionLight& light);

// The local time of the latest light, with the forum's wording when it is a relative one.
QString lightTimeText(const MentionLight& light);
QString replyTimeText(const MentionReply& reply);

// "该回复 " + why the lit reply cannot be seen ("卡审核", "已删除", "已隐藏"), or none.
std::optional<QString> lightUnavailableText(const LightPost& post);
// "该引用 " + why the quoted reply cannot be seen, or none.
std::optional<QString> quoteUnavailableText(const LightPost& post);

// A reply held for review (an audit status other than 1), deleted or hidden.
bool replyNotDisplayed(const MentionReply& reply);
// The threader label, trimmed; none when missing or blank.
std::optional<QString> threaderLabel(const MentionReply& reply);

// A lit reply's text with a media address after a marker cut off, the marker kept.
QString sanitizePostContent(QStringView content);
// A quote's text with a media address cut off, the marker and the text up to its first slash
// kept.
QString sanitizeQuoteContent(QStringView content);

// The quote of a lit reply as HTML: the escaped "\u003C", "\u003E" and "\u0026" sequences, the
// entities &nbsp; &lt; &gt; &amp; &quot; &#39; (in that order, once each) and the [b] [i] [u]
// tags turned into what they stand for.
QString quoteHtml(const QString& quoteInfo);

// True when the quote's text without tags is longer than 90 UTF-16 code units.
bool quoteCollapses(QStringView html);
inline constexpr qsizetype kQuoteCollapseLength = 90;

} // namespace mentionText
