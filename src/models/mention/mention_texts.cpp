/*
 * Produces the texts and display decisions for light and reply items without changing them. The
 * reply and its quote share one ranking of reasons for being unavailable, while feed replies
 * follow a separate rule in which audit status 1 is the viewable one. Quote markup is first turned
 * into HTML by quoteHtml, and quoteCollapses then measures the visible length of such HTML.
 */
#include "models/mention/mention_texts.h"

#include "utils/html/html_tag_text.h"
#include "utils/local_time_text.h"
#include "utils/media_marker_text.h"
#include "utils/text_rules.h"

namespace mentionText {

QString operatorsText(const MentionLight& light)
{
    const QList<Operator>& operators = light.operators;
    // An empty list gets a fixed "unknown user" text, so the first operator is read only when
    // there is one.
    switch (operators.size()) {
    case 0:
        return QStringLiteral("未知用户");
    case 1:
        return operators[0].username;
    // Both names are followed by the total from lightNum, not by the number listed: with a
    // lightNum of 5 the text ends in "等 5 人".
    case 2:
        return operators[0].username + QStringLiteral(" 和 ") + operators[1].username +
               QStringLiteral(" 等 ") + QString::number(light.lightNum) + QStringLiteral(" 人");
    default:
        return operators[0].username + QStringLiteral(" 等 ") + QString::number(operators.size()) +
               QStringLiteral(" 人");
    }
}

QString lightTimeText(const MentionLight& light)
{
    return text::localTimeText(light.lastTime(), light.formatTime);
}

QString replyTimeText(const MentionReply& reply)
{
    return text::localTimeText(reply.publishTime(), reply.publishTimeText);
}

namespace {

// The order ranks the reasons, and only the first match is reported: a reply both held for audit
// and deleted is described as held. All three being 0 gives none.
std::optional<QString> reason(qint64 auditStatus, qint64 deleted, qint64 hidden)
{
    if (auditStatus != 0) {
        return QStringLiteral("卡审核");
    }
    if (deleted != 0) {
        return QStringLiteral("已删除");
    }
    if (hidden != 0) {
        return QStringLiteral("已隐藏");
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> lightUnavailableText(const LightPost& post)
{
    const auto why = reason(post.auditStatus, post.isDelete, post.isHide);
    return why ? std::optional(QStringLiteral("该回复 ") + *why) : std::nullopt;
}

std::optional<QString> quoteUnavailableText(const LightPost& post)
{
    // Absent quote flags count as 0, so a post that carries none of them yields no text.
    const auto why = reason(post.quoteAuditStatus.value_or(0), post.quoteIsDeleted.value_or(0),
                            post.quoteIsHide.value_or(0));
    return why ? std::optional(QStringLiteral("该引用 ") + *why) : std::nullopt;
}

// A status is a reason to hide only when present and not 1, unlike in reason(), where 0 is the
// normal state. A missing status with no deleted or hide flag leaves the reply displayed.
bool replyNotDisplayed(const MentionReply& reply)
{
    return (reply.auditStatus && *reply.auditStatus != 1) || reply.deleted.value_or(0) != 0 ||
           reply.hide.value_or(0) != 0;
}

std::optional<QString> threaderLabel(const MentionReply& reply)
{
    return text::trimOrAbsent(reply.threader);
}

QString sanitizePostContent(QStringView content)
{
    return mediaMarkerText::keepMarkerOnly(content);
}

QString sanitizeQuoteContent(QStringView content)
{
    return mediaMarkerText::keepMarkerToFirstSlash(content);
}

QString quoteHtml(const QString& quoteInfo)
{
    QString html = quoteInfo;
    html.replace(QStringLiteral("\\u003C"), QStringLiteral("<"))
        .replace(QStringLiteral("\\u003E"), QStringLiteral(">"))
        .replace(QStringLiteral("\\u0026"), QStringLiteral("&"))
        .replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("[b]"), QStringLiteral("<b>"))
        .replace(QStringLiteral("[/b]"), QStringLiteral("</b>"))
        .replace(QStringLiteral("[i]"), QStringLiteral("<i>"))
        .replace(QStringLiteral("[/i]"), QStringLiteral("</i>"))
        .replace(QStringLiteral("[u]"), QStringLiteral("<u>"))
        .replace(QStringLiteral("[/u]"), QStringLiteral("</u>"));
    return html;
}

// Tags are removed before counting, so markup does not use up the allowance. A quote of exactly
// kQuoteCollapseLength code units stays open; one more collapses it.
bool quoteCollapses(QStringView html)
{
    return htmlTagText::removeTags(html).size() > kQuoteCollapseLength;
}

} // namespace mentionText
