/*
 * Checks how a ThreadVoteDraft is built from embed data, when it counts as ready for submission,
 * and what its configuration signature covers. The helpers in the unnamed namespace build the
 * inputs: one gives embed data for fromEmbedData(), the other a draft that skips this conversion.
 * The readiness and signature slots are data driven: Qt Test runs them once per row of the
 * function with the same name plus _data, and the QFETCH types must match the column types. The
 * other slots build their input themselves.
 */
#include "models/composer/pelorand_vote_embed_data.h"
#include "models/composer/thread_vote_draft.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Options = QList<PelorandVoteOptionEmbedData>;

// The deadline is left at its default here; the row that needs one sets it on a copy of the
// returned data.
PelorandVoteEmbedData vote(PelorandVoteType type, const QString& title, Options options,
                           int limit = 1)
{
    PelorandVoteEmbedData data;
    data.type = type;
    data.title = title;
    data.options = std::move(options);
    data.userOptionLimit = limit;
    return data;
}

// Options are named by their index ("0", "1", "2" for a count of 3), so no content is blank and
// the rows can spoil one property at a time. The type keeps its default and no option has a
// picture.
ThreadVoteDraft normalDraft(int optionCount, int limit)
{
    ThreadVoteDraft draft;
    draft.title = u"T"_s;
    draft.userOptionLimit = limit;
    for (int i = 0; i < optionCount; ++i) {
        draft.options.append({QString::number(i), std::nullopt});
    }
    return draft;
}

} // namespace

class TestThreadVoteDraft final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The three options stand for a local file, a remote address and no picture at all. A limit of
    // 3 goes in and 1 is expected back, and the blanks around path and address must be gone.
    void imageOptionsBecomeAttachments()
    {
        const auto draft = ThreadVoteDraft::fromEmbedData(
            vote(PelorandVoteType::image, u"T"_s,
                 {{u"a"_s, u" C:/crop/a.png "_s, std::nullopt},
                  {u"b"_s, u" https://pic.vizu.test/b.png"_s, u" "_s},
                  {u" "_s, std::nullopt, std::nullopt}},
                 3));
        QCOMPARE(draft.type, ThreadVoteType::dualImage);
        QCOMPARE(draft.userOptionLimit, 1);
        const auto& local = *draft.options[0].imageAttachment;
        QCOMPARE(local.uploadState, ComposerUploadState::pending);
        QCOMPARE(local.localPath, u"C:/crop/a.png"_s);
        QCOMPARE(local.remoteUrl, std::nullopt);
        QCOMPARE(local.thumbnailUrl, u"C:/crop/a.png"_s);
        QCOMPARE(local.label, u"a"_s);
        // Just the start of the id is compared here; sameOptionsKeepDistinctIds() checks the
        // hashes that follow it.
        QVERIFY(local.id.startsWith(u"vote-option-dualImage-0-"_s));
        const auto& remote = *draft.options[1].imageAttachment;
        QCOMPARE(remote.uploadState, ComposerUploadState::uploaded);
        QCOMPARE(remote.remoteUrl, u"https://pic.vizu.test/b.png"_s);
        QCOMPARE(remote.localPath, std::nullopt);
        QVERIFY(!draft.options[2].imageAttachment);
        QVERIFY(!draft.isReadyForSubmit());
    }

    // With equal text and equal path both hashes in the id agree, so the option's index is the
    // part that keeps the two ids apart.
    void sameOptionsKeepDistinctIds()
    {
        const PelorandVoteOptionEmbedData same{u"x"_s, u"/p.png"_s, std::nullopt};
        const auto draft =
            ThreadVoteDraft::fromEmbedData(vote(PelorandVoteType::image, u"T"_s, {same, same}));
        QVERIFY(draft.options[0].imageAttachment->id != draft.options[1].imageAttachment->id);
        QCOMPARE(composerTextHash(u"x"_s), composerTextHash(u"x"_s));
        QCOMPARE(composerTextHash(QString()), 2166136261u);
        // The id is spelled out in full: type, index, hash of the text, hash of the path. A change
        // in the order or the hashed input shows up here.
        QCOMPARE(draft.options[0].imageAttachment->id,
                 u"vote-option-dualImage-0-"_s + QString::number(composerTextHash(u"x"_s)) +
                     u"-"_s + QString::number(composerTextHash(u"/p.png"_s)));
    }

    // The limit rows mark the allowed range: at least 1 and below the number of options, so 2 of 3
    // passes while 3 of 3, 2 of 2 and 0 fail.
    void readiness_data()
    {
        QTest::addColumn<ThreadVoteDraft>("draft");
        QTest::addColumn<bool>("ready");
        QTest::newRow("3 options, limit 2") << normalDraft(3, 2) << true;
        QTest::newRow("3 options, limit 3") << normalDraft(3, 3) << false;
        QTest::newRow("2 options, limit 2") << normalDraft(2, 2) << false;
        QTest::newRow("2 options, limit 0") << normalDraft(2, 0) << false;
        QTest::newRow("1 option") << normalDraft(1, 1) << false;
        // Two options with limit 1 make a ready draft, so in the rows below the one changed
        // property decides the result.
        auto blankTitle = normalDraft(2, 1);
        blankTitle.title = u"  "_s;
        QTest::newRow("blank title") << blankTitle << false;
        auto blankOption = normalDraft(2, 1);
        blankOption.options[1].content = u" "_s;
        QTest::newRow("blank option") << blankOption << false;
        auto farDeadline = normalDraft(2, 1);
        farDeadline.deadlineDays = 30;
        QTest::newRow("deadline not checked here") << farDeadline << true;
        auto dual = normalDraft(2, 1);
        dual.type = ThreadVoteType::dualImage;
        QTest::newRow("dual image without pictures") << dual << false;
        // Iterating by reference puts the attachments into dual itself. The row above already
        // holds its own copy and stays without pictures.
        for (auto& option : dual.options) {
            option.imageAttachment = ComposerAttachment{u"id"_s};
        }
        QTest::newRow("dual image with pictures") << dual << true;
        // Copied after the loop, so the third option has a picture too and the count alone makes
        // this draft unready.
        auto dualThree = dual;
        dualThree.options.append(dual.options[0]);
        QTest::newRow("dual image with 3 options") << dualThree << false;
    }

    void readiness()
    {
        QFETCH(ThreadVoteDraft, draft);
        QFETCH(bool, ready);
        QCOMPARE(draft.isReadyForSubmit(), ready);
    }

    void signature_data()
    {
        QTest::addColumn<PelorandVoteEmbedData>("first");
        QTest::addColumn<PelorandVoteEmbedData>("second");
        QTest::addColumn<bool>("same");
        const auto base = vote(PelorandVoteType::normal, u"T"_s, {{u"a"_s}, {u"b"_s}});
        QTest::newRow("blanks around texts")
            << base << vote(PelorandVoteType::normal, u" T "_s, {{u" a"_s}, {u"b "_s}}) << true;
        QTest::newRow("other title")
            << base << vote(PelorandVoteType::normal, u"U"_s, {{u"a"_s}, {u"b"_s}}) << false;
        auto withDeadline = base;
        withDeadline.deadlineDays = 3;
        QTest::newRow("deadline") << base << withDeadline << false;
        const auto picture = [](const QString& url) {
            return vote(PelorandVoteType::image, u"T"_s,
                        {{u"a"_s, url, std::nullopt}, {u"b"_s, url, std::nullopt}});
        };
        QTest::newRow("other picture") << picture(u"/a.png"_s) << picture(u"/b.png"_s) << false;
        // The second address differs from the first by its leading blank alone, so equal
        // signatures show that picture sources are trimmed.
        QTest::newRow("same picture, other label")
            << picture(u"/a.png"_s) << picture(u" /a.png"_s) << true;
    }

    void signature()
    {
        QFETCH(PelorandVoteEmbedData, first);
        QFETCH(PelorandVoteEmbedData, second);
        QFETCH(bool, same);
        // Compares whether the signatures agree, not their text, so the rows stay independent of
        // the format that signatureIgnoresUploads() spells out.
        QCOMPARE(ThreadVoteDraft::fromEmbedData(first).configurationSignature() ==
                     ThreadVoteDraft::fromEmbedData(second).configurationSignature(),
                 same);
    }

    void signatureIgnoresUploads()
    {
        auto draft = ThreadVoteDraft::fromEmbedData(
            vote(PelorandVoteType::image, u"T"_s,
                 {{u"a"_s, u"https://p/a.png"_s, std::nullopt}, {u"b"_s}}));
        // The exact text matters, including key order and the explicit nulls for a missing
        // deadline and a missing picture.
        QCOMPARE(draft.configurationSignature(),
                 u"{\"type\":\"dualImage\",\"title\":\"T\",\"userOptionLimit\":1,"
                 "\"deadlineDays\":null,\"options\":[{\"content\":\"a\",\"imageSource\":"
                 "\"https://p/a.png\"},{\"content\":\"b\",\"imageSource\":null}]}"_s);
        // A separate list is changed, so draft keeps its own upload state and id and can serve as
        // the reference for the copy.
        auto options = draft.options;
        options[0].imageAttachment->uploadState = ComposerUploadState::failed;
        options[0].imageAttachment->id = u"other"_s;
        QCOMPARE(draft.copyWith(options).configurationSignature(), draft.configurationSignature());
    }
};

QTEST_GUILESS_MAIN(TestThreadVoteDraft)
#include "test_thread_vote_draft.moc"
