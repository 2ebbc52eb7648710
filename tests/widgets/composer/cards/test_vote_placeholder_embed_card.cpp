/*
 * Builds the composer's poll card straight from a PelorandVoteEmbedData record and reads the
 * result back from its child widgets, which are found by object name. Title and chips are checked
 * over a table of records made by poll(); the other tests cover option texts, the remove button
 * and the picture tiles. Renaming a child widget or rewording a Chinese label therefore breaks
 * these tests. The picture test reads real files from a temporary directory and waits, because the
 * tile states settle later.
 */
#include "network/forum_endpoints.h"
#include "services/media/image_loader.h"
#include "widgets/common/pill_badge.h"
#include "widgets/composer/cards/vote_placeholder_embed_card.h"
#include "widgets/vote/vote_picture_tile.h"

#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Stores limit as given, without clamping it to the number of options, so that a row can hold a
// limit the options cannot allow. Option texts count from 1, while the widget names used below
// count from 0.
PelorandVoteEmbedData poll(PelorandVoteType type, const QString& title, int options, int limit,
                           std::optional<int> deadline)
{
    PelorandVoteEmbedData data;
    data.type = type;
    data.title = title;
    data.userOptionLimit = limit;
    data.deadlineDays = deadline;
    // Makes the count exactly `options`, whatever a default record starts with; the "no options"
    // row relies on this.
    data.options.clear();
    for (int i = 0; i < options; ++i) {
        data.options.append({u"选项%1"_s.arg(i + 1)});
    }
    return data;
}

} // namespace

class TestVotePlaceholderEmbedCard final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titleAndChips_data()
    {
        QTest::addColumn<PelorandVoteEmbedData>("data");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("chips");
        QTest::newRow("normal of four, up to three")
            << poll(PelorandVoteType::normal, u" 周末 "_s, 4, 3, std::nullopt) << u"周末"_s
            << QStringList{u"普通投票"_s, u"4 个选项"_s, u"最多 3 项"_s};
        // Without a deadline there are three chips; a deadline adds a fourth, at the end.
        QTest::newRow("blank title, deadline")
            << poll(PelorandVoteType::normal, u"  "_s, 3, 1, 5) << u"未命名投票"_s
            << QStringList{u"普通投票"_s, u"3 个选项"_s, u"单选"_s, u"5 天后截止"_s};
        // The limit chip depends on the option count too: 3 of 4 reads 最多 3 项, but 2 of 2 reads
        // 单选.
        QTest::newRow("stored limit above what two options allow")
            << poll(PelorandVoteType::normal, u"t"_s, 2, 2, std::nullopt) << u"t"_s
            << QStringList{u"普通投票"_s, u"2 个选项"_s, u"单选"_s};
        QTest::newRow("image poll")
            << poll(PelorandVoteType::image, u"猫狗"_s, 2, 3, 1) << u"猫狗"_s
            << QStringList{u"图片投票"_s, u"2 个选项"_s, u"单选"_s, u"1 天后截止"_s};
        QTest::newRow("no options")
            << poll(PelorandVoteType::normal, u"t"_s, 0, 4, std::nullopt) << u"t"_s
            << QStringList{u"普通投票"_s, u"0 个选项"_s, u"单选"_s};
    }
    void titleAndChips()
    {
        QFETCH(PelorandVoteEmbedData, data);
        QFETCH(QString, title);
        QFETCH(QStringList, chips);
        VotePlaceholderEmbedCard card(data, false, [] {});
        QCOMPARE(card.findChild<QLabel*>(u"composer-vote-title"_s)->text(), title);
        // Compared as a list, so a missing, extra or reordered chip fails.
        QStringList shown;
        for (const PillBadge* chip : card.findChildren<PillBadge*>(u"composer-vote-meta-chip"_s)) {
            shown.append(chip->text());
        }
        QCOMPARE(shown, chips);
        // Every option is shown, with its number.
        QCOMPARE(card.findChildren<QWidget*>(QRegularExpression(u"^composer-vote-option-\\d+$"_s))
                     .size(),
                 data.options.size());
    }

    void optionTextsAndRemoval()
    {
        QCOMPARE(VotePlaceholderEmbedCard::optionText({u"  a  "_s}), u"a"_s);
        QCOMPARE(VotePlaceholderEmbedCard::optionText({u" \t"_s}), u"未填写选项内容"_s);
        int removed = 0;
        VotePlaceholderEmbedCard editable(poll(PelorandVoteType::normal, u"t"_s, 2, 1, {}), false,
                                          [&removed] { ++removed; });
        auto* remove = editable.findChild<QToolButton*>(u"composer-vote-remove-button"_s);
        QVERIFY(remove);
        QCOMPARE(remove->toolTip(), u"移除投票"_s);
        remove->click();
        QCOMPARE(removed, 1);
        // A read-only card has no remove button at all, rather than a disabled one.
        VotePlaceholderEmbedCard readOnly(poll(PelorandVoteType::normal, u"t"_s, 2, 1, {}), true,
                                          [&removed] { ++removed; });
        QVERIFY(!readOnly.findChild<QToolButton*>(u"composer-vote-remove-button"_s));
    }

    void pictureThumbnails()
    {
        QTemporaryDir root;
        const QString shown = root.filePath(u"vote-crop-1.png"_s);
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(shown, "PNG"));
        // Declared before the card, which gets a plain pointer to it, so the loader is destroyed
        // after the card.
        ImageLoader loader{ForumEndpoints()};
        PelorandVoteEmbedData data = poll(PelorandVoteType::image, u"猫狗"_s, 3, 1, {});
        data.options[0].imageUrl = shown;
        data.options[0].imageLabel = u" 猫-square.png "_s;
        // This file is never written, so tile 1 must end up broken; option 2 gets no imageUrl and
        // stays empty.
        data.options[1].imageUrl = root.filePath(u"gone.png"_s);
        VotePlaceholderEmbedCard card(
            data, false, [] {}, &loader);
        auto tile = [&card](int i) {
            return card.findChild<VotePictureTile*>(u"composer-vote-option-%1-thumbnail"_s.arg(i));
        };
        QTRY_COMPARE(tile(0)->state(), VotePictureTile::State::loaded);
        // The picture is 40 by 20, yet the tile stays square.
        QCOMPARE(tile(0)->size(), QSize(72, 72));
        QTRY_COMPARE(tile(1)->state(), VotePictureTile::State::broken);
        QCOMPARE(tile(2)->state(), VotePictureTile::State::empty);
        // Only option 0 has an imageLabel, so there is exactly one label, and its tooltip drops
        // the outer spaces.
        QCOMPARE(card.findChildren<QLabel*>(u"composer-vote-option-label"_s).size(), 1);
        QCOMPARE(card.findChild<QLabel*>(u"composer-vote-option-label"_s)->toolTip(),
                 u"猫-square.png"_s);
    }
};

QTEST_MAIN(TestVotePlaceholderEmbedCard)
#include "test_vote_placeholder_embed_card.moc"
