/*
 * Generates oversized or deeply nested posts through the hostilePostHtml helpers, which take the
 * size or depth as an argument. Each function converts its text to UTF-8 once, on its first call,
 * and keeps it in a static const array, so the returned pointer stays valid and repeated requests
 * do not build the text again.
 */
#include "demo_hostile_posts.h"

#include "support/hostile_post_html.h"

#include <QByteArray>

const char* demoHostileLongArticleHtml()
{
    static const QByteArray html = hostilePostHtml::longArticle(5'000'000).toUtf8();
    return html.constData();
}

const char* demoHostileUnbrokenWordHtml()
{
    static const QByteArray html = hostilePostHtml::unbrokenWord(1'000'000).toUtf8();
    return html.constData();
}

const char* demoHostileDiceHtml()
{
    // The outer parentheses make toUtf8() convert the introduction and the dice together.
    static const QByteArray html =
        (QStringLiteral("<p>十万个骰子：</p>") + hostilePostHtml::diceWithResults(100'000))
            .toUtf8();
    return html.constData();
}

const char* demoHostileNestedDetailsHtml()
{
    static const QByteArray html = hostilePostHtml::nestedDetails(10'000).toUtf8();
    return html.constData();
}

const char* demoHostileCardTitleHtml()
{
    static const QByteArray html = hostilePostHtml::longCardTitle(5'000).toUtf8();
    return html.constData();
}

const char* demoHostileNestedTablesHtml()
{
    static const QByteArray html = hostilePostHtml::nestedTables(100'000).toUtf8();
    return html.constData();
}

const char* demoHostileStrayParagraphEndsHtml()
{
    static const QByteArray html = hostilePostHtml::strayParagraphEnds(300'000).toUtf8();
    return html.constData();
}
