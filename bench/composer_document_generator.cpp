/*
 * Builds the fixed inputs that the composer benchmarks run on and finds caret offsets in a
 * document. The generator appends one styled text line per pass and then a block embed on a line
 * of its own; the line number alone picks the wording, the line format and the embed kind, each
 * through its own remainder. Records reach the delta as the JSON text they write themselves. The
 * two offset finders keep no state and scan whatever document they are given, so they also work
 * after typing has changed it.
 */
#include "composer_document_generator.h"

#include "models/composer/pelorand_card_link_embed_data.h"
#include "models/composer/pelorand_details_embed_data.h"
#include "models/composer/pelorand_dice_embed_data.h"
#include "models/composer/pelorand_image_placeholder_embed_data.h"
#include "models/composer/pelorand_unsupported_placeholder_embed_data.h"
#include "models/composer/pelorand_video_placeholder_embed_data.h"
#include "models/composer/pelorand_vote_embed_data.h"
#include "models/composer/quill_embed_keys.h"
#include "utils/json.h"
#include "viewModels/composer/composer_document_controller.h"

namespace {

// A multiple of 8, so blockEmbed's kinds come up equally often (400 / 8 = 50 top-level embeds
// each), and of 10, so the cycle of line formats ends complete.
constexpr int kLines = 400;

QuillOp embed(QLatin1StringView key, const QString& value)
{
    return QuillOp::embed(QString(key), json::toStd(value));
}

// Entries are assigned one by one, so a repeated name keeps its last value. The result is an
// object even for an empty list, never null; benchLineStart tells the two apart.
Json attributes(std::initializer_list<std::pair<const char*, Json>> entries)
{
    Json object = Json::object();
    for (const auto& [name, value] : entries) {
        object[name] = value;
    }
    return object;
}

QString lineText(int line)
{
    static const QStringList kPieces{
        QStringLiteral("版本更新说明"), QStringLiteral("character build"),
        QStringLiteral("角色培养材料"), QStringLiteral("damage numbers"),
        QStringLiteral("活动攻略与心得")};
    return kPieces[line % kPieces.size()] + QLatin1Char(' ') + QString::number(line);
}

// The index picks the kind and goes into titles, ids and addresses, so embeds of one kind differ
// where they carry it. Depth matters for the details kind alone and starts at 0.
QuillOp blockEmbed(int index, int depth)
{
    namespace keys = quill_embed_keys;
    switch (index % 8) {
    case 0: {
        QuillDelta body({QuillOp::text(QStringLiteral("折叠说明 ") + QString::number(index) +
                                       QLatin1Char('\n'))});
        // The nested call keeps the same index, so it lands in this case again, now with depth 1,
        // and takes the dice branch. That ends the recursion: index 8 gives details holding
        // details holding dice.
        if (depth < 1) {
            body.append(blockEmbed(index, depth + 1));
            body.append(QuillOp::text(QStringLiteral("\n")));
        } else {
            body.append(embed(keys::kDice, PelorandDiceEmbedData(2, 6).toJsonString()));
            body.append(QuillOp::text(QStringLiteral("\n")));
        }
        // The last member alternates between successive details embeds: true for index 0 and 16,
        // false for 8 and 24. The nested one shares its parent's index and so its value.
        return embed(
            keys::kDetails,
            PelorandDetailsEmbedData{QStringLiteral("摘要"), body, index % 16 == 0}.toJsonString());
    }
    case 1:
        return embed(keys::kDice, PelorandDiceEmbedData(3, 20).toJsonString());
    case 2:
        return embed(keys::kCardLink,
                     PelorandCardLinkEmbedData{QStringLiteral("卡片链接 ") + QString::number(index),
                                               QStringLiteral("https://www.vizu.test/t/") +
                                                   QString::number(index),
                                               QStringLiteral("_blank")}
                         .toJsonString());
    case 3:
        return embed(keys::kImagePlaceholder,
                     PelorandImagePlaceholderEmbedData{
                         QStringLiteral("image-attachment-%1").arg(index), QStringLiteral("图片"),
                         std::nullopt, QStringLiteral("https://pic.vizu.test/%1.png").arg(index)}
                         .toJsonString());
    case 4:
        return embed(keys::kVideoPlaceholder,
                     PelorandVideoPlaceholderEmbedData{
                         QStringLiteral("video-attachment-%1").arg(index), QStringLiteral("视频"),
                         QStringLiteral("https://v.vizu.test/%1.mp4").arg(index),
                         QStringLiteral("https://pic.vizu.test/%1.jpg").arg(index)}
                         .toJsonString());
    case 5: {
        PelorandVoteEmbedData vote;
        vote.title = QStringLiteral("投票 ") + QString::number(index);
        vote.options = {{QStringLiteral("甲")}, {QStringLiteral("乙")}, {QStringLiteral("丙")}};
        vote.userOptionLimit = 2;
        return embed(keys::kVotePlaceholder, vote.toJsonString());
    }
    case 6:
        return embed(keys::kUnsupportedPlaceholder,
                     PelorandUnsupportedPlaceholderEmbedData::fromUnknownEmbed(
                         QStringLiteral("table"), Json::object())
                         .toJsonString());
    // Remainder 7 for the non-negative indexes used here. The value is the bare word, not a
    // record's JSON as in the other cases.
    default:
        return embed(keys::kDivider, QStringLiteral("hr"));
    }
}

} // namespace

QuillDelta generateBenchmarkComposerDocument()
{
    QuillDelta delta;
    for (int line = 0; line < kLines; ++line) {
        const QString text = lineText(line);
        delta.append(QuillOp::text(text.left(6)));
        delta.append(QuillOp::text(text.mid(6, 4), attributes({{"bold", true}})));
        delta.append(QuillOp::text(text.mid(10), attributes({{"color", "#e53935"}})));
        delta.append(QuillOp::text(QStringLiteral(" 链接 link"),
                                   attributes({{"link", "https://www.vizu.test/t/1"}})));
        // Stays null for remainders 1, 2, 7 and 9. benchLineStart counts a line as plain when its
        // attributes are null, so an empty object here would not mean the same.
        Json lineFormat;
        switch (line % 10) {
        case 0:
            lineFormat = attributes({{"header", 2}});
            break;
        case 3:
        case 4:
            lineFormat = attributes({{"list", "bullet"}});
            break;
        case 5:
            lineFormat = attributes({{"list", "bullet"}, {"indent", 1}});
            break;
        case 6:
            lineFormat = attributes({{"list", "ordered"}});
            break;
        case 8:
            lineFormat = attributes({{"align", "center"}});
            break;
        default:
            break;
        }
        // The line format travels on the newline that ends the line, not on the text runs. The
        // embed after it gets its own newline without attributes, which keeps the format off the
        // embed's line.
        delta.append(QuillOp::text(QStringLiteral("\n"), lineFormat));
        delta.append(blockEmbed(line, 0));
        delta.append(QuillOp::text(QStringLiteral("\n")));
    }
    return delta;
}

QString generateWebEditorHtml(qsizetype bytes)
{
    const QString unit = QStringLiteral(
        "<span data-type=\"text-align\" data-value=\"center\" class=\"slate-align-center\" "
        "style=\"text-align:center\"><p><span data-type=\"bold\" style=\"font-weight:bolder\" "
        "class=\"slate-bold\">粗体标题</span>正文 body text 正文</p></span>"
        "<h2 class=\"slate-h2\" style=\"font-weight:bold;margin-top:20px;margin-bottom:0;"
        "font-size:18px\">小节</h2><p><span data-type=\"color\" data-value=\"#FF0000\" "
        "style=\"color:#FF0000;\" class=\"slate-color\" data-color=\"#FF0000\">红字</span>和"
        "<a data-type=\"link\" data-name=\"链接\" target=\"_blank\" href=\"https://www.vizu.test/"
        "t/1\">链接</a></p><ul class=\"slate-ul\"><li class=\"slate-li\"><p>列表项</p></li>"
        "<li class=\"slate-li\"><p>第二项</p></li></ul><div class=\"slate-image\" "
        "style=\"margin:0 auto\"><img data-origin=\"https://pic.vizu.test/1.png\" "
        "src=\"https://pic.vizu.test/1.png\" /></div><div class=\"slate-divider slate-hr\">"
        "<hr style=\"background-color:#D9D9D9;height:1px;border:none\" /></div>"
        "<p><dice version=\"1\" count=\"2\" faces=\"6\" results=\"3,5\" sum=\"8\"></dice></p>");
    QString html;
    // The size asked for is in UTF-8 bytes, while QString counts UTF-16 units, and a Chinese
    // character is three of the former but one of the latter. Progress is therefore counted in
    // bytes and the reservation in units.
    const qsizetype unitBytes = unit.toUtf8().size();
    html.reserve(unit.size() * (bytes / unitBytes + 1));
    // Appends whole units, so no tag is cut, and the result may exceed the request by less than
    // one unit. With a 1000-byte unit, 2500 bytes take three copies, which the reserved 2500 /
    // 1000 + 1 covers; zero gives an empty string.
    for (qsizetype written = 0; written < bytes; written += unitBytes) {
        html += unit;
    }
    return html;
}

qsizetype benchLineStart(const QuillDelta& delta, const char* attribute)
{
    qsizetype offset = 0;
    for (const QuillDelta::Line& line : delta.lines()) {
        // Starts at 1 for the line's newline, so the test for more than 3 below means more than
        // two characters of content.
        qsizetype length = 1;
        bool text = false;
        for (const QuillOp& op : line.runs) {
            length += op.length();
            text = text || op.isText();
        }
        const bool carries = attribute ? !json::member(line.attributes, attribute).is_null()
                                       : line.attributes.is_null();
        if (text && carries && length > 3) {
            // One past the line's start, so the caret has a character before it: a match starting
            // at 20 returns 21. Lines passed over, embeds included, still add their length to the
            // offset.
            return offset + 1;
        }
        offset += length;
    }
    return 0;
}

qsizetype benchOffsetAfterBlockEmbed(const ComposerDocumentController& controller)
{
    // Takes the first match in the order embeds() lists them. Inline embeds and those at offset
    // 100 or below are passed over; a block embed at 120 gives 122.
    for (const ComposerEmbed& embed : controller.embeds()) {
        if (embed.isBlock && embed.offset > 100) {
            return embed.offset + 2;
        }
    }
    return 0;
}
