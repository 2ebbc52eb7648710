/*
 * Tests the processors that rewrite a composer delta before it is sent: one rolls dice embeds, one
 * fills in image and video sources from uploaded attachments, and a composite chains them. The
 * helpers build embeds whose value is JSON text and read that text back by op index, so a test can
 * unpack a note, then the note inside it. A scripted roller makes the dice results predictable.
 * Inputs are copied before processing and compared afterwards, because a processor must answer a
 * new delta and leave the given one as it was.
 */
#include "models/composer/pelorand_details_embed_data.h"
#include "models/composer/pelorand_dice_embed_data.h"
#include "models/composer/pelorand_image_placeholder_embed_data.h"
#include "models/composer/pelorand_video_placeholder_embed_data.h"
#include "services/composer/dice_roll_delta_post_processor.h"
#include "services/composer/image_source_delta_post_processor.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Answers 1, 2, 3, ... wrapping within the faces, and records the faces asked for.
struct ScriptedRoller {
    // Shared by pointer, so a copy of the roller held by a processor writes to the same list the
    // test reads. It also lets the const call operator append.
    std::shared_ptr<QList<int>> faces = std::make_shared<QList<int>>();
    int operator()(int faceCount) const
    {
        // The list length doubles as the call counter, so the append must come before the result
        // is worked out.
        faces->append(faceCount);
        // The 21st call with 6 faces gives (21 - 1) % 6 + 1 = 3. The count runs on across dice and
        // does not restart for each one.
        return (int(faces->size()) - 1) % faceCount + 1;
    }
};

QuillOp embed(QLatin1StringView key, const QString& value)
{
    // The value goes in as a JSON string, not as a parsed object, so text that is not JSON can be
    // embedded too.
    return QuillOp::embed(QString(key), json::toStd(value));
}

QString details(const QuillDelta& body, bool expanded = true)
{
    // The body delta is nested in the note's own JSON text. Calling this on a delta that already
    // holds a note gives notes two deep.
    return PelorandDetailsEmbedData{u"s"_s, body, expanded}.toJsonString();
}

QString valueAt(const QuillDelta& delta, qsizetype index)
{
    // The index counts ops, not characters, and newline text ops count as well. It is not range
    // checked, so callers must know the layout of the delta.
    return json::textForm(delta.ops()[std::size_t(index)].embedValue());
}

ComposerAttachment attachment(const QString& id)
{
    ComposerAttachment result;
    result.id = id;
    return result;
}

} // namespace

class TestPreSendDeltaProcessors final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rollsEveryDiceTwoNotesDeep()
    {
        // This dice already carries results and a version of 2. The pass must replace the old 6,
        // 6, 6 and their sum but keep the version.
        const QString dice = PelorandDiceEmbedData(3, 6, QList<int>{6, 6, 6}, 18, 2).toJsonString();
        const QuillDelta inner({embed("pelorand-dice"_L1, dice), QuillOp::text(u"\n"_s)});
        // The inner note is collapsed and the outer one expanded, so a rewrite that lost or mixed
        // up the flag would show at one of the two levels.
        const QuillDelta outer(
            {embed("pelorand-details"_L1, details(inner, false)), QuillOp::text(u"\n"_s)});
        // Embeds sit at ops 0, 2 and 4 with newlines between them. The first dice is outside the
        // accepted ranges on both counts, and the second cannot be parsed.
        const QuillDelta input(
            {embed("pelorand-dice"_L1, u"{\"count\":50,\"faces\":1}"_s), QuillOp::text(u"\n"_s),
             embed("pelorand-dice"_L1, u"not json"_s), QuillOp::text(u"\n"_s),
             embed("pelorand-details"_L1, details(outer)), QuillOp::text(u"\n"_s)});
        const QuillDelta before = input;
        ScriptedRoller roller;
        const QuillDelta output = DiceRollDeltaPostProcessor(roller).process(input, {});
        QCOMPARE(input, before);

        const auto first = PelorandDiceEmbedData::fromJsonString(valueAt(output, 0));
        // The count of 50 is cut to 20, and the single face is raised to 2, as the recorded faces
        // show at the end.
        QCOMPARE(first.count(), 20);
        QCOMPARE(first.results()->size(), 20);
        QVERIFY(first.hasRolledResults());
        QCOMPARE(valueAt(output, 2), u"not json"_s);

        const auto outerNote = PelorandDetailsEmbedData::fromJsonString(valueAt(output, 4));
        QVERIFY(outerNote.initiallyExpanded);
        QCOMPARE(outerNote.summary, u"s"_s);
        const auto innerNote =
            PelorandDetailsEmbedData::fromJsonString(valueAt(outerNote.bodyDeltaJson, 0));
        QVERIFY(!innerNote.initiallyExpanded);
        const auto deep =
            PelorandDiceEmbedData::fromJsonString(valueAt(innerNote.bodyDeltaJson, 0));
        QCOMPARE(deep.version(), 2);
        // The first dice used calls 1 to 20, so the deep one gets calls 21 to 23: 20 % 6 + 1 = 3,
        // then 4 and 5, with a sum of 12.
        QCOMPARE(deep.results(), (QList<int>{3, 4, 5}));
        QCOMPARE(deep.sum(), 12);
        // Exactly 23 rolls, in document order: none is spent on the unreadable dice, and the
        // nested dice is rolled once.
        QCOMPARE(*roller.faces, (QList<int>(20, 2) + QList<int>{6, 6, 6}));
    }

    void leavesMalformedNotesAlone()
    {
        // The flag is a string where a boolean belongs, and the dice value is null rather than
        // text. Both ops must come back equal to what went in.
        const QuillDelta input({embed("pelorand-details"_L1, u"{\"initiallyExpanded\":\"yes\"}"_s),
                                QuillOp::embed(u"pelorand-dice"_s, nullptr),
                                QuillOp::text(u"\n"_s)});
        QCOMPARE(DiceRollDeltaPostProcessor(ScriptedRoller()).process(input, {}), input);
        QCOMPARE(DiceRollDeltaPostProcessor(ScriptedRoller()).process(QuillDelta(), {}),
                 QuillDelta());
    }

    void defaultRollerStaysInRange()
    {
        const auto roll = DiceRollDeltaPostProcessor::defaultFaceRoller();
        for (int i = 0; i < 200; ++i) {
            // The roller is random, so the test repeats the call and checks only the bounds, which
            // include both 1 and the face count.
            const int value = roll(3);
            QVERIFY(value >= 1 && value <= 3);
        }
        // Zero faces leaves no range to draw from; the roller answers 1 instead.
        QCOMPARE(roll(0), 1);
    }

    void imageSource_data()
    {
        QTest::addColumn<std::optional<QString>>("recordSource");
        QTest::addColumn<std::optional<ComposerAttachment>>("found");
        QTest::addColumn<std::optional<QString>>("expected");
        ComposerAttachment uploaded = attachment(u"a"_s);
        // The blanks around the address check trimming. The thumbnail and local path are set as
        // well, so the row fails if either is preferred to the remote address.
        uploaded.remoteUrl = u" https://pic.vizu.test/a.png "_s;
        uploaded.thumbnailUrl = u"thumb"_s;
        uploaded.localPath = u"/tmp/a.png"_s;
        QTest::newRow("remote first") << std::optional(u"/tmp/a.png"_s) << std::optional(uploaded)
                                      << std::optional(u"https://pic.vizu.test/a.png"_s);
        QTest::newRow("missing attachment keeps the source, trimmed")
            << std::optional(u" /tmp/a.png "_s) << std::optional<ComposerAttachment>()
            << std::optional(u"/tmp/a.png"_s);
        // With no remote address and a blank record source, the thumbnail is used ahead of the
        // local path, and it is trimmed too.
        ComposerAttachment thumbnailOnly = attachment(u"a"_s);
        thumbnailOnly.thumbnailUrl = u" thumb "_s;
        thumbnailOnly.localPath = u"/tmp/a.png"_s;
        QTest::newRow("blank source falls to the thumbnail")
            << std::optional(u"  "_s) << std::optional(thumbnailOnly) << std::optional(u"thumb"_s);
        // When no candidate holds text, the record's value comes back untouched, with its two
        // blanks: neither trimmed nor turned into an empty optional.
        QTest::newRow("nothing keeps the record's own value")
            << std::optional(u"  "_s) << std::optional(attachment(u"a"_s))
            << std::optional(u"  "_s);
    }

    void imageSource()
    {
        QFETCH(std::optional<QString>, recordSource);
        QFETCH(std::optional<ComposerAttachment>, found);
        QFETCH(std::optional<QString>, expected);
        const PelorandImagePlaceholderEmbedData image{u"a"_s, u"l"_s, std::nullopt, recordSource};
        // The pointer refers into the fetched optional, which outlives the call; null stands for
        // an attachment that was not found.
        QCOMPARE(
            ImageSourceDeltaPostProcessor::resolveImageSource(image, found ? &*found : nullptr),
            expected);
    }

    void videoSourceAndPoster_data()
    {
        QTest::addColumn<std::optional<ComposerAttachment>>("found");
        QTest::addColumn<std::optional<QString>>("source");
        QTest::addColumn<std::optional<QString>>("poster");
        // Both addresses are set to show that the signed one wins. The thumbnail replaces the
        // record's own poster, /p.jpg.
        ComposerAttachment signedVideo = attachment(u"v"_s);
        signedVideo.signedRemoteUrl = u"https://v/signed"_s;
        signedVideo.remoteUrl = u"https://v/plain"_s;
        signedVideo.thumbnailUrl = u"https://v/cover.jpg"_s;
        QTest::newRow("signed first, thumbnail as poster")
            << std::optional(signedVideo) << std::optional(u"https://v/signed"_s)
            << std::optional(u"https://v/cover.jpg"_s);
        ComposerAttachment plain = attachment(u"v"_s);
        plain.remoteUrl = u"https://v/plain"_s;
        QTest::newRow("plain remote, record poster")
            << std::optional(plain) << std::optional(u"https://v/plain"_s)
            << std::optional(u"/p.jpg"_s);
        QTest::newRow("missing attachment")
            << std::optional<ComposerAttachment>() << std::optional(u"/v.mp4"_s)
            << std::optional(u"/p.jpg"_s);
    }

    void videoSourceAndPoster()
    {
        QFETCH(std::optional<ComposerAttachment>, found);
        QFETCH(std::optional<QString>, source);
        QFETCH(std::optional<QString>, poster);
        // The record always has a source and a poster, so each row's attachment alone decides
        // whether they are replaced or kept.
        const PelorandVideoPlaceholderEmbedData video{u"v"_s, u"l"_s, u"/v.mp4"_s, u"/p.jpg"_s};
        const ComposerAttachment* pointer = found ? &*found : nullptr;
        QCOMPARE(ImageSourceDeltaPostProcessor::resolveVideoSource(video, pointer), source);
        QCOMPARE(ImageSourceDeltaPostProcessor::resolveVideoPoster(video, pointer), poster);
    }

    void writesSourcesInsideNotes()
    {
        ComposerAttachment image = attachment(u"img"_s);
        image.remoteUrl = u"https://pic.vizu.test/1.png"_s;
        // The blank id must match nothing: the video embed below names no attachment and has to
        // stay as it is.
        ComposerAttachment blank = attachment(u"  "_s);
        blank.remoteUrl = u"https://wrong"_s;
        // Repeats the id of the first attachment. The later entry wins, so both image embeds end
        // up with 2.png.
        ComposerAttachment later = attachment(u"img"_s);
        later.remoteUrl = u"https://pic.vizu.test/2.png"_s;
        const QString imageValue =
            PelorandImagePlaceholderEmbedData{u"img"_s, u"l"_s, u"c"_s, u"/a.png"_s}.toJsonString();
        const QuillDelta body(
            {embed("pelorand-image-placeholder"_L1, imageValue), QuillOp::text(u"\n"_s)});
        // No newline separates the video from the note, so the note is op 3 here.
        const QuillDelta input(
            {embed("pelorand-image-placeholder"_L1, imageValue), QuillOp::text(u"\n"_s),
             embed("pelorand-video-placeholder"_L1, u"[]"_s),
             embed("pelorand-details"_L1, details(body)), QuillOp::text(u"\n"_s)});
        const QuillDelta before = input;
        const ComposerDeltaPostProcessContext context{ComposerDeltaPostProcessStage::submit,
                                                      {image, blank, later}};
        const QuillDelta output = ImageSourceDeltaPostProcessor().process(input, context);
        QCOMPARE(input, before);
        // Compares the whole text, so the key order counts, and the label and caption must survive
        // while /a.png is replaced.
        QCOMPARE(valueAt(output, 0), u"{\"attachmentId\":\"img\",\"label\":\"l\",\"caption\":\"c\","
                                     "\"sourceUrl\":\"https://pic.vizu.test/2.png\"}"_s);
        QCOMPARE(valueAt(output, 2), u"[]"_s);
        const auto note = PelorandDetailsEmbedData::fromJsonString(valueAt(output, 3));
        QCOMPARE(PelorandImagePlaceholderEmbedData::fromJsonString(valueAt(note.bodyDeltaJson, 0))
                     .sourceUrl,
                 u"https://pic.vizu.test/2.png"_s);
    }

    void compositeRunsInOrderOnCopies()
    {
        ComposerAttachment image = attachment(u"img"_s);
        image.remoteUrl = u"https://pic.vizu.test/1.png"_s;
        const QuillDelta input(
            {embed("pelorand-dice"_L1, u"{}"_s), QuillOp::text(u"\n"_s),
             embed("pelorand-image-placeholder"_L1, u"{\"attachmentId\":\"img\"}"_s),
             QuillOp::text(u"\n"_s)});
        const QuillDelta before = input;
        // The dice processor keeps its roller between runs, and the roller keeps counting through
        // its shared list.
        const CompositePreSendDeltaPostProcessor chain(
            {std::make_shared<DiceRollDeltaPostProcessor>(ScriptedRoller()),
             std::make_shared<ImageSourceDeltaPostProcessor>()});
        const ComposerDeltaPostProcessContext context{ComposerDeltaPostProcessStage::submit,
                                                      {image}};
        const QuillDelta first = chain.process(input, context);
        QCOMPARE(input, before);
        QVERIFY(PelorandDiceEmbedData::fromJsonString(valueAt(first, 0)).hasRolledResults());
        QCOMPARE(PelorandImagePlaceholderEmbedData::fromJsonString(valueAt(first, 2)).sourceUrl,
                 u"https://pic.vizu.test/1.png"_s);
        // Only the image op is compared on the second run, since the roller has moved on and the
        // dice may show other numbers.
        QCOMPARE(chain.process(input, context).ops()[2], first.ops()[2]);
    }
};

// Builds a main without a GUI application. The moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPreSendDeltaProcessors)
#include "test_pre_send_delta_processors.moc"
