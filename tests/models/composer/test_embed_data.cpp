/*
 * Checks the composer's embed records: how they read JSON or protocol attributes, fill in
 * defaults, clamp values and write themselves back. Most tables hold an input text and the exact
 * output text, and go through compareRoundTrip, which uses roundTrip to read and rewrite the
 * record. Rows that must be refused expect kNotRead. The other slots build records directly to
 * check copying, validation and normalising rules. Output is compared as text, so key order and
 * null fields are part of what is tested.
 */
#include "models/composer/embed_json.h"
#include "models/composer/pelorand_card_link_embed_data.h"
#include "models/composer/pelorand_details_embed_data.h"
#include "models/composer/pelorand_dice_embed_data.h"
#include "models/composer/pelorand_image_placeholder_embed_data.h"
#include "models/composer/pelorand_unsupported_placeholder_embed_data.h"
#include "models/composer/pelorand_video_placeholder_embed_data.h"
#include "models/composer/pelorand_vote_embed_data.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Attributes = QMap<QString, QString>;

// The view measures the text up to its terminating zero, so the argument must be a zero-terminated
// string.
Json parsed(const char* text)
{
    return json::parse(QByteArrayView(text));
}

// Reads a JSON text with a record's fromJsonString and writes it back; an empty answer when the
// read fails.
template <typename Record>
QString roundTrip(const QString& input)
{
    // Only DecodeError counts as a refused read. Another exception type would leave this function
    // and fail the test instead of passing as kNotRead.
    try {
        return Record::fromJsonString(input).toJsonString();
    } catch (const embed_json::DecodeError&) {
        return QString();
    }
}

// The names must match those fetched in compareRoundTrip.
void addRoundTripColumns()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
}

// Equals the default QString that roundTrip returns from its catch. A successful read writes at
// least the braces of an object, so the two outcomes cannot be confused.
const QString kNotRead;

} // namespace

class TestEmbedData final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void diceFromJson_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        // Dice numbers are read leniently: the text "3" counts as 3, and 6.9 is cut to 6, not
        // rounded to 7.
        QTest::newRow("lenient numbers")
            << u"{\"count\":\"3\",\"faces\":6.9}"_s << u"{\"version\":1,\"count\":3,\"faces\":6}"_s;
        // Out-of-range numbers are pulled to a limit instead of refused: count 0 becomes 1, faces
        // 5000 becomes 1000 and version -2 becomes 1.
        QTest::newRow("clamped") << u"{\"count\":0,\"faces\":5000,\"version\":-2}"_s
                                 << u"{\"version\":1,\"count\":1,\"faces\":1000}"_s;
        // Results may also come as comma-separated text. The pieces are trimmed and the unreadable
        // "x" is dropped, so " 2 , 4 ,x" gives [2,4].
        QTest::newRow("results text")
            << u"{\"count\":2,\"results\":\" 2 , 4 ,x\",\"sum\":\"6\"}"_s
            << u"{\"version\":1,\"count\":2,\"faces\":6,\"results\":[2,4],\"sum\":6}"_s;
        // An empty list means no results, so the key is left out on writing.
        QTest::newRow("empty list")
            << u"{\"results\":[]}"_s << u"{\"version\":1,\"count\":1,\"faces\":6}"_s;
        // fromJson turns a value that is not an object into a default die, while fromJsonString
        // refuses one, as the diceJsonText rows expect.
        QTest::newRow("defaults") << u"[]"_s << u"{\"version\":1,\"count\":1,\"faces\":6}"_s;
    }

    void diceFromJson()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        const auto dice = PelorandDiceEmbedData::fromJson(json::parse(input.toUtf8()));
        QCOMPARE(json::dumpToString(dice.toJson()), output);
    }

    void diceFromProtocol_data()
    {
        QTest::addColumn<Attributes>("attributes");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("error");
        // Blank results and an empty sum mean the dice have not been rolled. That is no error, and
        // both attributes are left out of the tag.
        QTest::newRow("unrolled") << Attributes{{u"count"_s, u"2"_s},
                                                {u"faces"_s, u"6"_s},
                                                {u"results"_s, u" "_s},
                                                {u"sum"_s, QString()}}
                                  << u"<dice version=\"1\" count=\"2\" faces=\"6\"></dice>"_s
                                  << QString();
        // Count 50 is cut to 20 and faces 1 is raised to 2. The results 3,5 stay although they no
        // longer fit two faces, so reading does not check them against the dice; hasRolledResults
        // is the place for that.
        QTest::newRow("rolled")
            << Attributes{{u"version"_s, u"3"_s},
                          {u"count"_s, u"50"_s},
                          {u"faces"_s, u"1"_s},
                          {u"results"_s, u"3,5,x"_s},
                          {u"sum"_s, u"8"_s}}
            << u"<dice version=\"3\" count=\"20\" faces=\"2\" results=\"3,5\" sum=\"8\"></dice>"_s
            << QString();
        QTest::newRow("incomplete") << Attributes{{u"count"_s, u"2"_s}} << QString()
                                    << u"Dice protocol attributes are incomplete."_s;
        // Results are malformed when no piece is a number. "3,5,x" in the row above still passes
        // because two pieces can be read.
        QTest::newRow("bad results")
            << Attributes{{u"count"_s, u"2"_s}, {u"faces"_s, u"6"_s}, {u"results"_s, u"a,b"_s}}
            << QString() << u"Dice protocol results are malformed."_s;
        QTest::newRow("bad sum") << Attributes{{u"count"_s, u"2"_s},
                                               {u"faces"_s, u"6"_s},
                                               {u"sum"_s, u"x"_s}}
                                 << QString() << u"Dice protocol sum is malformed."_s;
    }

    void diceFromProtocol()
    {
        QFETCH(Attributes, attributes);
        QFETCH(QString, tag);
        QFETCH(QString, error);
        const auto dice = PelorandDiceEmbedData::tryFromProtocolAttributes(attributes);
        // An empty error column marks a row that must be read, so one column tells both whether to
        // expect a value and which message to expect.
        QCOMPARE(dice.has_value(), error.isEmpty());
        if (dice) {
            QCOMPARE(dice->toProtocolString(), tag);
            return;
        }
        // The optional carries no reason for a failure, so the same attributes go through the
        // throwing variant to compare its message.
        try {
            PelorandDiceEmbedData::fromProtocolAttributes(attributes);
            QFAIL("expected a format error");
        } catch (const PelorandDiceEmbedData::FormatException& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    void diceRolledResults_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("faces");
        QTest::addColumn<QList<int>>("results");
        QTest::addColumn<int>("sum");
        QTest::addColumn<bool>("rolled");
        // Rolled results need one number per die, each from 1 to faces, and a matching sum: 3 + 5
        // = 8 on two six-sided dice.
        QTest::newRow("valid") << 2 << 6 << QList<int>{3, 5} << 8 << true;
        QTest::newRow("wrong sum") << 2 << 6 << QList<int>{3, 5} << 9 << false;
        // The sum 0 + 6 = 6 is right and the number of results fits, so only the range check can
        // refuse this row.
        QTest::newRow("out of range") << 2 << 6 << QList<int>{0, 6} << 6 << false;
        // Range and sum are right here; only the missing third result makes it fail.
        QTest::newRow("too few") << 3 << 6 << QList<int>{3, 5} << 8 << false;
    }

    void diceRolledResults()
    {
        QFETCH(int, count);
        QFETCH(int, faces);
        QFETCH(QList<int>, results);
        QFETCH(int, sum);
        QFETCH(bool, rolled);
        const PelorandDiceEmbedData dice(count, faces, results, sum);
        QCOMPARE(dice.hasRolledResults(), rolled);
        QCOMPARE(dice.notation(), QString::number(count) + u"d"_s + QString::number(faces));
    }

    void cardLinkNormalises()
    {
        // A blank title falls back to the trimmed href, and an empty target to _blank. Content
        // depends on the href alone: the record below has a title but a blank href and counts as
        // empty.
        const PelorandCardLinkEmbedData link{u"  "_s, u" https://vizu.test/a "_s, QString()};
        QVERIFY(link.hasContent());
        QCOMPARE(link.normalizedTitle(), u"https://vizu.test/a"_s);
        QCOMPARE(link.normalizedTarget(), u"_blank"_s);
        QVERIFY(!PelorandCardLinkEmbedData({u"t"_s, u"   "_s, u"_self"_s}).hasContent());

        // The number 5 is read as text, and the absent target is already _blank in the stored
        // record, before any normalising.
        const auto read = PelorandCardLinkEmbedData::fromJson(parsed("{\"href\":5}"));
        QCOMPARE(read, (PelorandCardLinkEmbedData{QString(), u"5"_s, u"_blank"_s}));
        QCOMPARE(json::dumpToString(read.toJson()),
                 u"{\"title\":\"\",\"href\":\"5\",\"target\":\"_blank\"}"_s);
    }

    void diceJsonText_data()
    {
        addRoundTripColumns();
        QTest::newRow("not json") << u"{"_s << kNotRead;
        QTest::newRow("not an object") << u"[1]"_s << kNotRead;
        // The brackets balance, so the syntax is valid. With 601 levels, counting the object, the
        // text must still be refused, and with a DecodeError.
        QTest::newRow("nested beyond the cap")
            << (u"{\"count\":"_s + QString(600, u'[') + QString(600, u']') + u"}"_s) << kNotRead;
        // Elements are read one by one: "5" is converted and null dropped. Keys are written in a
        // fixed order, whatever the order of the input.
        QTest::newRow("rolled") << u"{\"sum\":\"8\",\"results\":[3,\"5\",null],\"count\":2}"_s
                                << u"{\"version\":1,\"count\":2,\"faces\":6,\"results\":[3,5],"
                                   "\"sum\":8}"_s;
    }
    void diceJsonText() { compareRoundTrip<PelorandDiceEmbedData>(); }

    void diceCopyWith()
    {
        const PelorandDiceEmbedData rolled(2, 6, QList<int>{3, 5}, 8, 4);
        // copyWith clamps again, so 99 becomes 20. The two old results stay although the count no
        // longer matches them.
        const auto recount = rolled.copyWith({.count = 99});
        QCOMPARE(recount.count(), 20);
        QCOMPARE(recount.results(), rolled.results());
        QCOMPARE(recount.version(), 4);
        // Results and sum are optionals within optionals. Leaving the outer one unset keeps the
        // old value, as in the copy above; setting it to an empty inner optional clears the field.
        const auto cleared =
            rolled.copyWith({.results = std::optional<QList<int>>(), .sum = std::optional<int>()});
        QVERIFY(!cleared.results() && !cleared.sum());
        QCOMPARE(cleared.toJsonString(), u"{\"version\":4,\"count\":2,\"faces\":6}"_s);
    }

    void cardLinkJsonText_data()
    {
        addRoundTripColumns();
        // A null title is read like a missing one.
        QTest::newRow("defaults") << u"{\"title\":null}"_s
                                  << u"{\"title\":\"\",\"href\":\"\",\"target\":\"_blank\"}"_s;
        // The default target applies only when the key is absent, so an empty text survives. A
        // list given as the title is kept as its JSON text.
        QTest::newRow("empty target kept")
            << u"{\"target\":\"\",\"title\":[1]}"_s
            << u"{\"title\":\"[1]\",\"href\":\"\",\"target\":\"\"}"_s;
        QTest::newRow("a list") << u"[]"_s << kNotRead;
    }
    void cardLinkJsonText() { compareRoundTrip<PelorandCardLinkEmbedData>(); }

    void imageJsonText_data()
    {
        addRoundTripColumns();
        // Unset optional fields are written as null, not left out, so the set of keys stays the
        // same.
        QTest::newRow("defaults and nulls")
            << u"{}"_s
            << u"{\"attachmentId\":\"\",\"label\":\"图片\",\"caption\":null,\"sourceUrl\":null}"_s;
        // The unknown key x is dropped on writing, while blanks around the source path and an
        // empty label are kept as given.
        QTest::newRow("values as text")
            << u"{\"sourceUrl\":\" /tmp/a.png \",\"label\":\"\",\"attachmentId\":7,\"x\":1}"_s
            << u"{\"attachmentId\":\"7\",\"label\":\"\",\"caption\":null,"
               "\"sourceUrl\":\" /tmp/a.png \"}"_s;
        QTest::newRow("a text") << u"\"x\""_s << kNotRead;
    }
    void imageJsonText() { compareRoundTrip<PelorandImagePlaceholderEmbedData>(); }

    void videoJsonText_data()
    {
        addRoundTripColumns();
        QTest::newRow("defaults and nulls")
            << u"{\"label\":null}"_s
            << u"{\"attachmentId\":\"\",\"label\":\"视频\",\"sourceUrl\":null,\"posterUrl\":null}"_s;
        QTest::newRow("values as text")
            << u"{\"posterUrl\":false,\"sourceUrl\":1.5}"_s
            << u"{\"attachmentId\":\"\",\"label\":\"视频\",\"sourceUrl\":\"1.5\","
               "\"posterUrl\":\"false\"}"_s;
    }
    void videoJsonText() { compareRoundTrip<PelorandVideoPlaceholderEmbedData>(); }

    void voteJsonText_data()
    {
        addRoundTripColumns();
        // A vote whose option list is missing or empty gets two blank options.
        const QString twoEmpty =
            u"\"options\":[{\"text\":\"\",\"imageUrl\":null,\"imageLabel\":null},"
            "{\"text\":\"\",\"imageUrl\":null,\"imageLabel\":null}]"_s;
        QTest::newRow("empty object")
            << u"{}"_s
            << u"{\"type\":\"normal\",\"title\":\"\",\"userOptionLimit\":1,\"deadlineDays\":null,"_s +
                   twoEmpty + u"}"_s;
        // Reading keeps the limit 9 although there is only one option; clamping happens in
        // copyWith and normalizedUserOptionLimit. The single readable option is not padded to two,
        // since the blank pair replaces only an empty list.
        QTest::newRow("limit kept unclamped, junk options skipped")
            << u"{\"type\":\" image \",\"userOptionLimit\":9,\"deadlineDays\":3,"
               "\"options\":[1,{\"text\":2,\"imageUrl\":\"/p.png\"}]}"_s
            << u"{\"type\":\"image\",\"title\":\"\",\"userOptionLimit\":9,\"deadlineDays\":3,"
               "\"options\":[{\"text\":\"2\",\"imageUrl\":\"/p.png\",\"imageLabel\":null}]}"_s;
        // Type names are trimmed but matched with their case, so "Image" falls back to normal.
        QTest::newRow("type in other case is normal")
            << u"{\"type\":\"Image\",\"options\":[]}"_s
            << u"{\"type\":\"normal\",\"title\":\"\",\"userOptionLimit\":1,\"deadlineDays\":null,"_s +
                   twoEmpty + u"}"_s;
        // Vote numbers are strict where dice numbers are lenient: text, fractions and booleans
        // make the whole read fail. Even 2.0 is refused, as it is not written as an integer.
        QTest::newRow("limit as text") << u"{\"userOptionLimit\":\"2\"}"_s << kNotRead;
        QTest::newRow("limit as fraction") << u"{\"userOptionLimit\":2.0}"_s << kNotRead;
        QTest::newRow("deadline as boolean") << u"{\"deadlineDays\":true}"_s << kNotRead;
        // The value does not fit a 32-bit int and must be refused, not wrapped to some other
        // limit.
        QTest::newRow("limit beyond int") << u"{\"userOptionLimit\":99999999999}"_s << kNotRead;
    }
    void voteJsonText() { compareRoundTrip<PelorandVoteEmbedData>(); }

    void voteRules()
    {
        PelorandVoteEmbedData vote;
        QVERIFY(!vote.isReadyForInsert());
        // Unlike reading, copyWith fits the limit to the options: four options allow at most 3
        // choices, so 9 becomes 3.
        vote = vote.copyWith(
            {.title = u"T"_s,
             .options = QList<PelorandVoteOptionEmbedData>{{u"a"_s}, {u"b"_s}, {u"c"_s}, {u"d"_s}},
             .userOptionLimit = 9});
        QCOMPARE(vote.maxSelectableOptions(), 3);
        QCOMPARE(vote.userOptionLimit, 3);
        QVERIFY(vote.isReadyForInsert());
        // An image vote allows a single choice, so changing the type also lowers the limit from 3
        // to 1.
        QCOMPARE(vote.copyWith({.type = PelorandVoteType::image}).userOptionLimit, 1);
        QVERIFY(!vote.copyWith({.deadlineDays = 8}).isReadyForInsert());
        // The deadline is cleared through a flag of its own, not through a nested optional as in
        // the dice copy.
        QCOMPARE(
            vote.copyWith({.deadlineDays = 3}).copyWith({.clearDeadlineDays = true}).deadlineDays,
            std::nullopt);

        // Two removals leave two options, which lowers the limit from 3 to 1. Two is the minimum,
        // so a further removal returns an equal vote.
        const auto removed = vote.removeOption(0).removeOption(0);
        QCOMPARE(removed.options.size(), 2);
        QCOMPARE(removed.userOptionLimit, 1);
        QCOMPARE(removed.removeOption(0), removed);
        // The valid indexes are 0 to 3. An index outside them, here 4 or -1, leaves the vote
        // unchanged.
        QCOMPARE(vote.removeOption(4), vote);
        QCOMPARE(vote.copyOption(-1, {u"x"_s}), vote);
        QCOMPARE(vote.copyOption(1, {u"x"_s}).options[1].text, u"x"_s);

        // Writing the fields directly bypasses the clamping in copyWith. With no options at all
        // the normalised limit must still be 1, never 0 or less.
        PelorandVoteEmbedData none;
        none.options.clear();
        none.userOptionLimit = 5;
        QCOMPARE(none.normalizedUserOptionLimit(), 1);

        // Blank text and a blank image address count as absent, although the stored values keep
        // their blanks.
        const PelorandVoteOptionEmbedData option{u" "_s, u" "_s, u"l"_s};
        QVERIFY(!option.hasText());
        QVERIFY(!option.hasImage());
        const auto cleared = option.copyWith({.imageLabel = std::optional<QString>()});
        QCOMPARE(cleared.imageLabel, std::nullopt);
        QCOMPARE(cleared.imageUrl, option.imageUrl);
    }

    void detailsJsonText_data()
    {
        addRoundTripColumns();
        QTest::newRow("defaults") << u"{}"_s
                                  << u"{\"summary\":\"\",\"bodyDeltaJson\":[{\"insert\":\"\\n\"}],"
                                     "\"initiallyExpanded\":false}"_s;
        // Each line of a plain text body becomes a text insert followed by a separate break. The
        // extra break at the end is dropped, so "a\nb\n\n" gives two lines, not three.
        QTest::newRow("body as text")
            << u"{\"body\":\"a\\nb\\n\\n\",\"initiallyExpanded\":true}"_s
            << u"{\"summary\":\"\",\"bodyDeltaJson\":[{\"insert\":\"a\"},{\"insert\":\"\\n\"},"
               "{\"insert\":\"b\"},{\"insert\":\"\\n\"}],\"initiallyExpanded\":true}"_s;
        // The presence of bodyDeltaJson decides, not its content: an empty list still wins over
        // body and then becomes a lone break.
        QTest::newRow("empty list counts as present")
            << u"{\"bodyDeltaJson\":[],\"body\":\"text\"}"_s
            << u"{\"summary\":\"\",\"bodyDeltaJson\":[{\"insert\":\"\\n\"}],"
               "\"initiallyExpanded\":false}"_s;
        // Elements that are not objects are skipped. No closing break is added after the embed,
        // unlike in QuillDelta::canonical.
        QTest::newRow("body elements kept, junk skipped")
            << u"{\"bodyDeltaJson\":[3,{\"insert\":{\"pelorand-dice\":\"{}\"}}],\"summary\":5}"_s
            << u"{\"summary\":\"5\",\"bodyDeltaJson\":[{\"insert\":{\"pelorand-dice\":\"{}\"}}],"
               "\"initiallyExpanded\":false}"_s;
        QTest::newRow("blank text body")
            << u"{\"body\":\" \\n \"}"_s
            << u"{\"summary\":\"\",\"bodyDeltaJson\":[{\"insert\":\"\\n\"}],"
               "\"initiallyExpanded\":false}"_s;
        // Only a real JSON boolean is accepted; "true" and 1 make the read fail instead of being
        // converted.
        QTest::newRow("flag as text") << u"{\"initiallyExpanded\":\"true\"}"_s << kNotRead;
        QTest::newRow("flag as number") << u"{\"initiallyExpanded\":1}"_s << kNotRead;
    }
    void detailsJsonText() { compareRoundTrip<PelorandDetailsEmbedData>(); }

    void unsupportedJsonText_data()
    {
        addRoundTripColumns();
        QTest::newRow("defaults")
            << u"{}"_s
            << u"{\"originalType\":\"\",\"title\":\"暂不支持的内容块\",\"message\":\"当前版本暂不"
               "支持直接编辑该内容，原始内容已保留。\",\"fallbackHtml\":null,"
               "\"rawPayloadJson\":null}"_s;
        // The default title and message stand in for absent keys only, so empty texts stay empty.
        QTest::newRow("empty texts kept")
            << u"{\"title\":\"\",\"message\":\"\",\"fallbackHtml\":\"<p>x</p>\"}"_s
            << u"{\"originalType\":\"\",\"title\":\"\",\"message\":\"\","
               "\"fallbackHtml\":\"<p>x</p>\",\"rawPayloadJson\":null}"_s;
    }
    void unsupportedJsonText() { compareRoundTrip<PelorandUnsupportedPlaceholderEmbedData>(); }

    void unsupportedFromUnknownEmbed_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<std::optional<QString>>("snapshot");
        // A snapshot of a map is its JSON text with the key order kept, here b before a, so the
        // original payload can be restored.
        QTest::newRow("map") << u"{\"b\":1,\"a\":[true]}"_s
                             << std::optional(u"{\"b\":1,\"a\":[true]}"_s);
        // A text payload is stored without JSON quotes and with its blanks. Blank text and null
        // carry nothing to preserve and give no snapshot.
        QTest::newRow("text") << u"\" x \""_s << std::optional(u" x "_s);
        QTest::newRow("blank text") << u"\"  \""_s << std::optional<QString>();
        QTest::newRow("null") << u"null"_s << std::optional<QString>();
        QTest::newRow("number") << u"12"_s << std::optional(u"12"_s);
    }

    void unsupportedFromUnknownEmbed()
    {
        QFETCH(QString, raw);
        QFETCH(std::optional<QString>, snapshot);
        const auto data = PelorandUnsupportedPlaceholderEmbedData::fromUnknownEmbed(
            u" x-new "_s, json::parse(raw.toUtf8()));
        QCOMPARE(data.rawPayloadJson, snapshot);
        QCOMPARE(data.normalizedOriginalType(), u"x-new"_s);
        QCOMPARE(data.message, PelorandUnsupportedPlaceholderEmbedData::defaultMessage());
        QVERIFY(!data.fallbackHtml);
        // A blank type falls back to "unknown", so there is still a name to show.
        QCOMPARE(PelorandUnsupportedPlaceholderEmbedData::fromUnknownEmbed(u" "_s, nullptr, u"m"_s)
                     .normalizedOriginalType(),
                 u"unknown"_s);
    }

    void placeholderCopies()
    {
        const PelorandImagePlaceholderEmbedData image{u"id"_s, u"l"_s, u"c"_s, u"/a"_s};
        // In this copyWith an empty optional means keep the old value, so two of them return an
        // equal record.
        QCOMPARE(image.copyWith(std::nullopt, u"https://x/a"_s).sourceUrl, u"https://x/a"_s);
        QCOMPARE(image.copyWith(std::nullopt, std::nullopt), image);

        const PelorandVideoPlaceholderEmbedData video{u"id"_s, u"l"_s, u"/v"_s, u"/p"_s};
        // The source is cleared because its outer optional holds an empty one; the bare nullopt
        // leaves the poster as it was.
        const auto changed =
            video.copyWith({.sourceUrl = std::optional<QString>(), .posterUrl = std::nullopt});
        QCOMPARE(changed.sourceUrl, std::nullopt);
        QCOMPARE(changed.posterUrl, u"/p"_s);
        QCOMPARE(changed.label, u"l"_s);

        const auto details = PelorandDetailsEmbedData::initial().copyWith({.summary = u"s"_s});
        QCOMPARE(details.summary, u"s"_s);
        QCOMPARE(details.bodyDeltaJson, QuillDelta::empty());
    }

private:
    // The fetches refer to the row that is running, so this works from any slot whose table has
    // both columns. A failed QCOMPARE returns only from this helper, so code placed after the call
    // in a slot would still run.
    template <typename Record>
    void compareRoundTrip()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QCOMPARE(roundTrip<Record>(input), output);
    }
};

QTEST_GUILESS_MAIN(TestEmbedData)
#include "test_embed_data.moc"
