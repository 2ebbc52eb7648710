/*
 * Runs scripted edits on a vote draft and compares the resulting polls, flags and crop files with
 * table rows. A row names a starting poll and a list of operations written as words.
 * PanelEnvironment turns these into calls on the draft, playing the picture picker and the cropper
 * itself, and describe() flattens a poll to one string for comparison. The environment owns the
 * crop folder, so it has to be created before the draft and outlive it. File checks first wait for
 * the global thread pool, because deletions run there.
 */
#include "support/task_runner.h"
#include "viewModels/vote/vote_compose_panel_draft.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Draft = VoteComposePanelDraft;

// "title|limit|deadline|option;option", an option as text, "@" and the picture's file name and
// "#" and its label when it has a picture.
QString describe(const PelorandVoteEmbedData& poll)
{
    // The poll's kind is not part of the text, so edits() checks it separately. A poll with
    // nothing filled in reads "|1|-|;": blank title, limit 1, no deadline, two blank options
    // around one semicolon.
    QStringList options;
    for (const PelorandVoteOptionEmbedData& option : poll.options) {
        QString text = option.text;
        // A picture without a label still adds "#", which tells it from no picture. QFileInfo only
        // cuts the string after the last slash, so a web address works as well as a local path.
        if (option.imageUrl) {
            text += u'@' + QFileInfo(*option.imageUrl).fileName() + u'#' +
                    option.imageLabel.value_or(QString());
        }
        options.append(text);
    }
    return poll.title + u'|' + QString::number(poll.userOptionLimit) + u'|' +
           (poll.deadlineDays ? QString::number(*poll.deadlineDays) : u"-"_s) + u'|' +
           options.join(u';');
}

// A crop folder with the current poll's own crop ("vote-crop-100.png") in it; picks make new
// crops there, numbered from 1.
struct PanelEnvironment {
    QTemporaryDir root;
    QString folder;
    // Counts cancelled picks too, so the number in a file name tells which pick of the row made
    // it.
    int made = 0;

    PanelEnvironment()
    {
        folder = root.filePath(u"vote-crop"_s);
        QDir().mkpath(folder);
        touch(u"vote-crop-100.png"_s);
    }
    QString touch(const QString& name) const
    {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("png");
        }
        return path;
    }
    // Sorted by name, and "." sorts before "0", so expected lists run vote-crop-1, vote-crop-100,
    // vote-crop-2.
    QStringList files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    // The files once the deletions under way have run (they start on the pool at once).
    QStringList settledFiles() const
    {
        // Without the wait, a crop whose deletion is still queued could appear in the listing, and
        // the result would depend on timing.
        QThreadPool::globalInstance()->waitForDone();
        return files();
    }

    std::optional<PelorandVoteEmbedData> poll(const QString& name) const
    {
        if (name == u"image"_s) {
            PelorandVoteEmbedData poll;
            poll.type = PelorandVoteType::image;
            poll.title = u"P"_s;
            poll.deadlineDays = 2;
            // One picture is a file in the crop folder, the other a web address. The file belongs
            // to the existing poll, so the rows can show that lying in the folder is not enough
            // for the draft to delete it.
            poll.options = {{u"猫"_s, QDir(folder).filePath(u"vote-crop-100.png"_s), u"cat"_s},
                            {u"狗"_s, u"https://img.vizu.test/dog.png"_s, u"dog"_s}};
            return poll;
        }
        if (name == u"normal5"_s) {
            PelorandVoteEmbedData poll;
            poll.title = u"N"_s;
            poll.userOptionLimit = 3;
            poll.options = {{u"A"_s}, {u"B"_s}, {u"C"_s}, {u"D"_s}, {u"E"_s}};
            return poll;
        }
        return std::nullopt;
    }

    // Runs the operations on the draft; the results of confirm and remove go to outcome.
    void run(Draft& draft, const QStringList& operations, QString& outcome)
    {
        for (const QString& operation : operations) {
            const QStringList parts = operation.split(u' ');
            const QString verb = parts.at(0);
            // value() gives an empty string for a missing word, so "add" or "confirm" needs no
            // special case.
            const QString arg = parts.value(1);
            // Joined again with spaces, so an option's text may contain them: "text 0 a b" gives
            // index 0 and "a b".
            const QString rest = parts.mid(2).join(u' ');
            if (verb == u"type"_s) {
                draft.updateVoteType(arg == u"image"_s ? PelorandVoteType::image
                                                       : PelorandVoteType::normal);
            } else if (verb == u"title"_s) {
                draft.updateTitle(parts.mid(1).join(u' '));
            } else if (verb == u"text"_s) {
                draft.updateOptionText(arg.toInt(), rest);
            } else if (verb == u"add"_s) {
                draft.addOption();
            } else if (verb == u"remove"_s) {
                draft.removeOption(arg.toInt());
            } else if (verb == u"limit"_s) {
                draft.updateSelectionLimit(arg.toInt());
            } else if (verb == u"deadline"_s) {
                draft.updateDeadlineEnabled(arg == u"on"_s);
            } else if (verb == u"days"_s) {
                draft.updateDeadlineDays(arg.toDouble());
            } else if (verb == u"removeimage"_s) {
                draft.removeOptionImage(arg.toInt());
            } else if (verb.startsWith(u"pick"_s) || verb == u"cropcancel"_s) {
                pick(draft, verb, arg.toInt());
            } else if (verb == u"confirm"_s) {
                const auto confirmed = runTask(draft.confirm());
                // A later confirm or removepoll overwrites the outcome, so a row sees only the
                // last one.
                outcome = confirmed ? u"confirm "_s + describe(*confirmed) : u"none"_s;
            } else if (verb == u"removepoll"_s) {
                outcome = runTask(draft.remove()) ? u"removed"_s : u"none"_s;
            } else if (verb == u"dispose"_s) {
                draft.dispose();
            } else {
                // QFAIL leaves only this function; the calling test goes on to its comparisons
                // with the failure already recorded.
                QFAIL(qPrintable(u"unknown operation "_s + operation));
            }
        }
    }

    // pick: a picture named photoN.jpg cropped to vote-crop-N.png; pickblank: the crop has a
    // blank name; pickcancel / cropcancel: that step yields nothing.
    void pick(Draft& draft, const QString& verb, int index)
    {
        const int number = ++made;
        // Captures live in the closure, not in the coroutine frame, so both closures have to stay
        // alive until the task ends. They are locals here, and runTask() returns only with the
        // finished result.
        Draft::PickCallback picker = [verb,
                                      number]() -> QCoro::Task<std::optional<PickedComposerImage>> {
            if (verb == u"pickcancel"_s) {
                co_return std::nullopt;
            }
            co_return PickedComposerImage{u"/pictures/photo%1.jpg"_s.arg(number),
                                          u"photo%1.jpg"_s.arg(number), 10};
        };
        Draft::CropCallback cropper =
            [this, verb, number](
                PickedComposerImage picked) -> QCoro::Task<std::optional<PickedComposerImage>> {
            // Returns before touch(), so a cancelled crop leaves no file.
            if (verb == u"cropcancel"_s) {
                co_return std::nullopt;
            }
            const QString path = touch(u"vote-crop-%1.png"_s.arg(number));
            // The name becomes the option's label: photo2.jpg gives "photo2-square.png". A blank
            // one makes the draft fall back on a label of its own.
            const QString name = verb == u"pickblank"_s
                                     ? u"  "_s
                                     : QFileInfo(picked.name).completeBaseName() + u"-square.png"_s;
            co_return PickedComposerImage{path, name, 3};
        };
        runTask(draft.pickOptionImage(index, picker, cropper));
    }
};

} // namespace

class TestVoteComposePanelDraft final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void edits_data()
    {
        // Both drafts are described in each row, whichever is active, so a row shows what an edit
        // shares between the kinds and what it keeps apart.
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("normal");
        QTest::addColumn<QString>("image");
        // "add": canAddOption, "limits": showsLimitChoice, "ready": canConfirm.
        QTest::addColumn<QString>("flags");

        QTest::newRow("new poll") << u"none"_s << QStringList() << u"normal"_s << u"|1|-|;"_s
                                  << u"|1|-|;"_s << u"add"_s;
        // The normal draft takes over title, deadline and option texts but no pictures; the image
        // draft keeps its pictures for the way back.
        QTest::newRow("image poll opened, switched to normal")
            << u"image"_s << QStringList{u"type normal"_s} << u"normal"_s << u"P|1|2|猫;狗"_s
            << u"P|1|2|猫@vote-crop-100.png#cat;狗@dog.png#dog"_s << u"add ready"_s;
        QTest::newRow("image poll, there and back")
            << u"image"_s << QStringList{u"type normal"_s, u"type image"_s} << u"image"_s
            << u"P|1|2|猫;狗"_s << u"P|1|2|猫@vote-crop-100.png#cat;狗@dog.png#dog"_s << u"ready"_s;
        // The image kind holds two options and limit 1, so C, D and E stay behind in the normal
        // draft. It is not ready, since neither option has a picture.
        QTest::newRow("five options seen as pictures")
            << u"normal5"_s << QStringList{u"type image"_s} << u"image"_s << u"N|3|-|A;B;C;D;E"_s
            << u"N|1|-|A;B"_s << QString();
        // The text before the switch lands in the normal draft only, the one after it in the image
        // draft only.
        QTest::newRow("title shared, option texts not")
            << u"none"_s
            << QStringList{u"title 周末 去哪"_s, u"text 0 爬山"_s, u"type image"_s,
                           u"text 1 看海"_s}
            << u"image"_s << u"周末 去哪|1|-|爬山;"_s << u"周末 去哪|1|-|;看海"_s << QString();
        // The first add makes the sixth option, index 5; the second is ignored, and "add" leaves
        // the flags.
        QTest::newRow("six options at most")
            << u"normal5"_s << QStringList{u"add"_s, u"add"_s, u"text 5 F"_s} << u"normal"_s
            << u"N|3|-|A;B;C;D;E;F"_s << u"N|1|-|A;B"_s << u"limits ready"_s;
        QTest::newRow("two options cannot lose one")
            << u"none"_s << QStringList{u"remove 0"_s, u"limit 2"_s} << u"normal"_s << u"|1|-|;"_s
            << u"|1|-|;"_s << u"add"_s;
        // The limit stays below the number of options: with three it may be 2, and removing "b"
        // leaves two options and brings it down to 1.
        QTest::newRow("limit clamped when an option goes")
            << u"none"_s << QStringList{u"title T"_s,  u"add"_s,     u"text 0 a"_s, u"text 1 b"_s,
                                        u"text 2 c"_s, u"limit 2"_s, u"remove 1"_s}
            << u"normal"_s << u"T|1|-|a;c"_s << u"T|1|-|;"_s << u"add ready"_s;
        // With three options 2 is the highest limit, so asking for 5 leaves it there.
        QTest::newRow("limit of three options")
            << u"none"_s << QStringList{u"add"_s, u"limit 2"_s, u"limit 5"_s} << u"normal"_s
            << u"|2|-|;;"_s << u"|1|-|;"_s << u"add limits"_s;
        // The deadline is shared: it is turned on in the normal kind and moved in the image kind,
        // and both show 3 for 3.4.
        QTest::newRow("deadline on, moved, in both kinds")
            << u"none"_s << QStringList{u"deadline on"_s, u"type image"_s, u"days 3.4"_s}
            << u"image"_s << u"|1|3|;"_s << u"|1|3|;"_s << QString();
        QTest::newRow("deadline kept when turned on again")
            << u"image"_s << QStringList{u"deadline on"_s} << u"image"_s << u"P|1|2|猫;狗"_s
            << u"P|1|2|猫@vote-crop-100.png#cat;狗@dog.png#dog"_s << u"ready"_s;
        QTest::newRow("deadline off in both kinds")
            << u"image"_s << QStringList{u"deadline off"_s} << u"image"_s << u"P|1|-|猫;狗"_s
            << u"P|1|-|猫@vote-crop-100.png#cat;狗@dog.png#dog"_s << u"ready"_s;
        // The text stays when picture and label go, but an image poll with a bare option cannot be
        // confirmed.
        QTest::newRow("picture removed")
            << u"image"_s << QStringList{u"removeimage 1"_s} << u"image"_s << u"P|1|2|猫;狗"_s
            << u"P|1|2|猫@vote-crop-100.png#cat;狗"_s << QString();
        QTest::newRow("out of range ignored")
            << u"none"_s << QStringList{u"text 7 x"_s, u"remove -1"_s, u"removeimage 9"_s}
            << u"normal"_s << u"|1|-|;"_s << u"|1|-|;"_s << u"add"_s;
    }
    void edits()
    {
        QFETCH(QString, current);
        QFETCH(QStringList, operations);
        QFETCH(QString, active);
        QFETCH(QString, normal);
        QFETCH(QString, image);
        QFETCH(QString, flags);
        PanelEnvironment env;
        Draft draft(env.poll(current), env.folder);
        QString outcome;
        env.run(draft, operations, outcome);
        QCOMPARE(draft.activeType() == PelorandVoteType::image ? u"image"_s : u"normal"_s, active);
        QCOMPARE(describe(draft.normalDraft()), normal);
        QCOMPARE(describe(draft.imageDraft()), image);
        // Appended in a fixed order, so a row has to spell its flags as add, limits, ready.
        QStringList actual;
        if (draft.canAddOption()) {
            actual.append(u"add"_s);
        }
        if (draft.showsLimitChoice()) {
            actual.append(u"limits"_s);
        }
        if (draft.canConfirm()) {
            actual.append(u"ready"_s);
        }
        QCOMPARE(actual.join(u' '), flags);
        QCOMPARE(draft.normalDraft().type, PelorandVoteType::normal);
        QCOMPARE(draft.imageDraft().type, PelorandVoteType::image);
    }

    void cropOwnership_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QString>("outcome");
        // The crop folder's files once every deletion has run.
        QTest::addColumn<QStringList>("files");

        // Shared start of several rows: an image poll with both texts and both pictures, option 0
        // holding vote-crop-1.png and option 1 vote-crop-2.png. The next pick in such a row is
        // therefore number 3.
        const QStringList picked{u"type image"_s, u"title T"_s, u"text 0 a"_s,
                                 u"text 1 b"_s,   u"pick 0"_s,  u"pick 1"_s};
        QTest::newRow("picked pictures label their options")
            << u"none"_s << picked << QString()
            << QStringList{u"vote-crop-1.png"_s, u"vote-crop-100.png"_s, u"vote-crop-2.png"_s};
        // Replacing a crop made in this session deletes it: crop 3 takes the place of crop 1.
        QTest::newRow("a second picture for one option")
            << u"none"_s << (picked + QStringList{u"pick 0"_s}) << QString()
            << QStringList{u"vote-crop-100.png"_s, u"vote-crop-2.png"_s, u"vote-crop-3.png"_s};
        // The first pick replaces vote-crop-100.png, which the existing poll still uses, so the
        // file stays. The second replaces crop 1, which this session made, so that one goes.
        QTest::newRow("the existing poll's picture is not deleted")
            << u"image"_s << QStringList{u"pick 0"_s, u"pick 0"_s} << QString()
            << QStringList{u"vote-crop-100.png"_s, u"vote-crop-2.png"_s};
        QTest::newRow("picture removed")
            << u"none"_s << (picked + QStringList{u"removeimage 1"_s}) << QString()
            << QStringList{u"vote-crop-1.png"_s, u"vote-crop-100.png"_s};
        QTest::newRow("cancelled pick or crop changes nothing")
            << u"none"_s << QStringList{u"type image"_s, u"pickcancel 0"_s, u"cropcancel 1"_s}
            << QString() << QStringList{u"vote-crop-100.png"_s};
        // The fallback label counts options from 1, so option 0 becomes "投票图片 1".
        QTest::newRow("blank crop name")
            << u"none"_s
            << QStringList{u"type image"_s,  u"title T"_s, u"text 0 a"_s, u"text 1 b"_s,
                           u"pickblank 0"_s, u"pick 1"_s,  u"confirm"_s}
            << u"confirm T|1|-|a@vote-crop-1.png#投票图片 1;b@vote-crop-2.png#photo2-square.png"_s
            << QStringList{u"vote-crop-1.png"_s, u"vote-crop-100.png"_s, u"vote-crop-2.png"_s};
        // Once confirmed, the crops belong to the returned poll, so the later dispose must not
        // delete them.
        QTest::newRow("confirm the image kind keeps its crops")
            << u"none"_s
            << (picked + QStringList{u"type normal"_s, u"type image"_s, u"confirm"_s, u"dispose"_s})
            << u"confirm T|1|-|a@vote-crop-1.png#photo1-square.png;b@vote-crop-2.png#photo2-square.png"_s
            << QStringList{u"vote-crop-1.png"_s, u"vote-crop-100.png"_s, u"vote-crop-2.png"_s};
        // The confirmed poll has no pictures, so both session crops go although the image draft
        // held them.
        QTest::newRow("confirm the normal kind drops the crops")
            << u"none"_s
            << (picked + QStringList{u"type normal"_s, u"text 0 x"_s, u"text 1 y"_s, u"confirm"_s,
                                     u"dispose"_s})
            << u"confirm T|1|-|x;y"_s << QStringList{u"vote-crop-100.png"_s};
        // The texts a and b went to the image draft, so the normal one is still blank. The refused
        // confirm commits nothing and leaves the crops for further editing.
        QTest::newRow("a confirm that is not ready")
            << u"none"_s << (picked + QStringList{u"type normal"_s, u"confirm"_s}) << u"none"_s
            << QStringList{u"vote-crop-1.png"_s, u"vote-crop-100.png"_s, u"vote-crop-2.png"_s};
        QTest::newRow("remove") << u"image"_s
                                << QStringList{u"pick 1"_s, u"removepoll"_s, u"dispose"_s}
                                << u"removed"_s << QStringList{u"vote-crop-100.png"_s};
        // Disposing drops the session's crop even though the normal kind is active at that moment.
        QTest::newRow("closed without a choice")
            << u"image"_s << QStringList{u"pick 1"_s, u"type normal"_s, u"dispose"_s} << QString()
            << QStringList{u"vote-crop-100.png"_s};
        // After the removal the draft is finished: the pick leaves no file behind, and confirm
        // yields nothing.
        QTest::newRow("committed, a pick no longer lands")
            << u"image"_s << QStringList{u"removepoll"_s, u"pick 0"_s, u"confirm"_s} << u"none"_s
            << QStringList{u"vote-crop-100.png"_s};
    }
    void cropOwnership()
    {
        QFETCH(QString, current);
        QFETCH(QStringList, operations);
        QFETCH(QString, outcome);
        QFETCH(QStringList, files);
        PanelEnvironment env;
        QString actual;
        Draft draft(env.poll(current), env.folder);
        env.run(draft, operations, actual);
        QCOMPARE(actual, outcome);
        // The draft is still alive here, so the listing shows the effect of the operations alone
        // and not of its destruction.
        QCOMPARE(env.settledFiles(), files);
    }

    void aNewCurrentPollStartsAgainAndDropsUnusedCrops()
    {
        PanelEnvironment env;
        Draft draft(std::nullopt, env.folder);
        QString outcome;
        env.run(draft, {u"type image"_s, u"pick 0"_s, u"title 旧"_s}, outcome);
        // Replaces the whole session: the title typed before, the image kind and crop 1 must all
        // be gone, the file as well as its entry in sessionCropPaths().
        draft.setCurrentPoll(env.poll(u"normal5"_s));
        QCOMPARE(draft.activeType(), PelorandVoteType::normal);
        QCOMPARE(describe(draft.normalDraft()), u"N|3|-|A;B;C;D;E"_s);
        QVERIFY(draft.isExistingPoll());
        QCOMPARE(env.settledFiles(), QStringList{u"vote-crop-100.png"_s});
        QVERIFY(draft.sessionCropPaths().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVoteComposePanelDraft)
#include "test_vote_compose_panel_draft.moc"
