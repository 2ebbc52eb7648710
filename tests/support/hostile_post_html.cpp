#include "support/hostile_post_html.h"

namespace hostilePostHtml {

QString unbrokenWord(qsizetype length)
{
    QString word;
    word.reserve(length + 7);
    word += QStringLiteral("<p>");
    for (qsizetype i = 0; i < length; ++i) {
        word += QChar(u'a' + char16_t(i % 26));
    }
    word += QStringLiteral("</p>");
    return word;
}

QString longArticle(qsizetype bytes)
{
    static const QString sentence =
        QStringLiteral("这一段是很长的正文，用来看看阅读页在超长帖子上是否依然流畅，"
                       "滚动、返回和选择文字都应当立刻响应。");
    QString html;
    html.reserve(bytes / 2);
    qsizetype written = 0;
    int paragraph = 0;
    while (written < bytes) {
        QString text = QStringLiteral("<p>第 %1 段：").arg(++paragraph);
        for (int i = 0; i < 6; ++i) {
            text += sentence;
        }
        text += QStringLiteral("</p>");
        written += text.toUtf8().size();
        html += text;
    }
    return html;
}

QString diceWithResults(int results)
{
    QString list;
    list.reserve(qsizetype(results) * 2);
    qint64 sum = 0;
    for (int i = 0; i < results; ++i) {
        const int value = 1 + i % 6;
        sum += value;
        if (i > 0) {
            list += QLatin1Char(',');
        }
        list += QString::number(value);
    }
    return QStringLiteral("<p>掷骰：<dice version=\"1\" count=\"%1\" faces=\"6\" results=\"%2\" "
                          "sum=\"%3\"></dice></p>")
        .arg(results)
        .arg(list)
        .arg(sum);
}

QString nestedDetails(int depth)
{
    QString html;
    html.reserve(qsizetype(depth) * 48);
    for (int i = 0; i < depth; ++i) {
        html += QStringLiteral("<details open><summary>第 %1 层</summary>").arg(i + 1);
    }
    html += QStringLiteral("<p>最里面</p>");
    for (int i = 0; i < depth; ++i) {
        html += QStringLiteral("</details>");
    }
    return html;
}

QString longCardTitle(qsizetype length)
{
    QString title;
    title.reserve(length);
    for (qsizetype i = 0; i < length; ++i) {
        title += QChar(i % 10 == 9 ? u' ' : u'长');
    }
    return QStringLiteral("<p><a href=\"https://example.com/card\" data-vizu-node=\"cardLink\" "
                          "data-name=\"%1\">卡片</a></p>")
        .arg(title);
}

QString nestedTables(int depth)
{
    return QStringLiteral("<table><tr><td>").repeated(depth) + QStringLiteral("最里面") +
           QStringLiteral("</td></tr></table>").repeated(depth);
}

QString strayParagraphEnds(int count)
{
    return QStringLiteral("<p>前面</p>") + QStringLiteral("</p>").repeated(count) +
           QStringLiteral("<p>后面</p>");
}

} // namespace hostilePostHtml
