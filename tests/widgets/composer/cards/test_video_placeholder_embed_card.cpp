/*
 * Tests the video card of the composer with fake playback engines, so no real video is decoded.
 * The card is given a record, an optional upload attachment and a set of services, and from these
 * it picks a poster, a local preview or a fallback. A test waits until an engine has been made,
 * ends its loading by hand through finishLoad with an aspect ratio, and then looks at the preview.
 * Until that call the preview stays in preparation, which the tests of progress and of a replaced
 * path rely on.
 */
#include "network/forum_endpoints.h"
#include "platform/composer_local_files.h"
#include "services/media/image_loader.h"
#include "support/ui/fake_video_backend.h"
#include "widgets/common/network_image_view.h"
#include "widgets/composer/cards/video_placeholder_embed_card.h"
#include "widgets/composer/video/composer_video_fallback.h"
#include "widgets/composer/video/local_video_preview.h"
#include "widgets/composer/video/shrinkable_video_notice.h"

#include <QAbstractButton>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using Kind = VideoPlaceholderEmbedCard::PreviewKind;

// Lets the two enums travel through QVariant, which the test table columns and QFETCH use. The
// macro specialises a Qt template and so has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(ComposerUploadState)
Q_DECLARE_METATYPE(VideoPlaceholderEmbedCard::PreviewKind)

namespace {

// Empty arguments leave the optional addresses unset, so a record made without arguments has
// neither a video nor a poster.
PelorandVideoPlaceholderEmbedData videoRecord(const QString& source = {},
                                              const QString& poster = {})
{
    PelorandVideoPlaceholderEmbedData data;
    data.attachmentId = u"video-attachment-1-1"_s;
    data.label = u"clip.mp4"_s;
    if (!source.isEmpty()) {
        data.sourceUrl = source;
    }
    if (!poster.isEmpty()) {
        data.posterUrl = poster;
    }
    return data;
}

// Carries the same id as videoRecord, so the upload state and the record describe one attachment.
ComposerAttachment videoAttachment(ComposerUploadState state, double progress)
{
    ComposerAttachment attachment;
    attachment.id = u"video-attachment-1-1"_s;
    attachment.type = ComposerAttachmentType::video;
    attachment.uploadState = state;
    attachment.progress = progress;
    return attachment;
}

} // namespace

class TestVideoPlaceholderEmbedCard final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ImageLoader> m_loader;
    std::unique_ptr<QWidget> m_window;
    // Makes the engines through its factory and lists them in made, which is how a test reaches
    // the engine behind a preview and counts how many were created.
    FakeVideoBackends m_engines;
    // No test records a picked path here, so a share path in a record counts as coming from
    // content.
    ComposerLocalFiles m_files;

    // Returns an empty string if the file cannot be opened. The content need not be a video,
    // because the tests decide when and with what shape loading ends.
    QString writeFile(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return {};
        }
        file.write("not really a video");
        return path;
    }

    VideoPlaceholderEmbedCard* showCard(const PelorandVideoPlaceholderEmbedData& data,
                                        std::optional<ComposerAttachment> attachment = {},
                                        int width = 600)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(width, 900);
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The services point at members of this object, so they have to stay alive for as long as
        // the card does.
        VideoPlaceholderEmbedCard::Services services{m_loader.get(), nullptr, m_engines.factory(),
                                                     &m_files};
        auto* card = new VideoPlaceholderEmbedCard(data, std::move(attachment), false, services,
                                                   m_window.get());
        layout->addWidget(card);
        layout->addStretch(1);
        m_window->show();
        return card;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_loader = std::make_unique<ImageLoader>(ForumEndpoints::production());
    }

    void cleanup()
    {
        // The card goes before the list of engines it had made is emptied, so the next test starts
        // counting from zero.
        m_window.reset();
        m_engines.made.clear();
    }

    void cleanupTestCase() { m_loader.reset(); }

    void showsTheUploadStateAsABadge_data()
    {
        QTest::addColumn<bool>("hasAttachment");
        QTest::addColumn<ComposerUploadState>("state");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("badge");
        QTest::newRow("uploading 0.18")
            << true << ComposerUploadState::uploading << 0.18 << u"上传中 18%"_s;
        QTest::newRow("uploading 1.0")
            << true << ComposerUploadState::uploading << 1.0 << u"上传中 100%"_s;
        // 0.125 has an exact binary form, so the percentage is exactly 12.5 and the row really
        // tests the rounding of a half, to 13.
        QTest::newRow("a half rounds up")
            << true << ComposerUploadState::uploading << 0.125 << u"上传中 13%"_s;
        QTest::newRow("failed") << true << ComposerUploadState::failed << 0.18 << u"上传失败"_s;
        QTest::newRow("uploaded") << true << ComposerUploadState::uploaded << 1.0 << u"已就绪"_s;
        // A pending upload shows no badge, the same as a card without an attachment.
        QTest::newRow("pending") << true << ComposerUploadState::pending << 0.0 << QString();
        QTest::newRow("no attachment") << false << ComposerUploadState::pending << 0.0 << QString();
    }

    void showsTheUploadStateAsABadge()
    {
        QFETCH(bool, hasAttachment);
        QFETCH(ComposerUploadState, state);
        QFETCH(double, progress);
        QFETCH(QString, badge);
        std::optional<ComposerAttachment> attachment;
        if (hasAttachment) {
            attachment = videoAttachment(state, progress);
            // Set for every state and not only for failed: the card shows the trimmed message
            // whatever the badge says.
            attachment->errorMessage = u"  视频上传签名失效。 "_s;
        }
        auto* card = showCard(videoRecord(), attachment);
        QCOMPARE(card->badgeText(), badge);
        QCOMPARE(card->errorText(), hasAttachment ? u"视频上传签名失效。"_s : QString());
        // isHidden reads the button's own flag, so the answer does not depend on whether its
        // parents are on screen.
        QVERIFY(card->findChild<QAbstractButton*>(u"composer-video-remove-button"_s)->isHidden());
        card->setOnRemove([] {});
        QVERIFY(!card->findChild<QAbstractButton*>(u"composer-video-remove-button"_s)->isHidden());
    }

    void choosesThePreview_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("poster");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("engineMade");
        // The clip exists too, so this row shows that a poster wins and that no engine is started
        // for a video nobody sees.
        QTest::newRow("poster before a local file")
            << u"clip.mp4"_s << u"poster.png"_s << Kind::poster << false;
        QTest::newRow("local file") << u"clip.mp4"_s << QString() << Kind::localVideo << true;
        // The kind follows from the form of the address, not from the file's existence; the
        // missing file shows up later as a failed preview without an engine.
        QTest::newRow("missing file") << u"gone.mp4"_s << QString() << Kind::localVideo << false;
        QTest::newRow("remote address without poster")
            << u"https://vod.vizu.com/a.mp4"_s << QString() << Kind::fallback << false;
        QTest::newRow("Windows path is local")
            << u"C:\\videos\\clip.mp4"_s << QString() << Kind::localVideo << false;
        // Classed as local by its form, but the preview has to fail before an engine is made, so
        // nothing opens the share.
        QTest::newRow("UNC path from content")
            << u"\\\\host\\share\\clip.mp4"_s << QString() << Kind::localVideo << false;
        QTest::newRow("nothing") << QString() << QString() << Kind::fallback << false;
    }

    void choosesThePreview()
    {
        QFETCH(QString, source);
        QFETCH(QString, poster);
        QFETCH(Kind, kind);
        QFETCH(bool, engineMade);
        const QString clip = writeFile(u"clip.mp4"_s);
        QImage picture(32, 18, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(m_dir.filePath(u"poster.png"_s)));
        // Only bare names move into the temporary folder. The web address and the drive path
        // contain a colon and the share path backslashes, so these reach the card as written.
        if (source.endsWith(u".mp4"_s) && !source.contains(u'\\') && !source.contains(u':')) {
            source = m_dir.filePath(source);
        }
        if (!poster.isEmpty()) {
            poster = m_dir.filePath(poster);
        }
        auto* card = showCard(videoRecord(source, poster));
        QCOMPARE(card->previewKind(), kind);
        if (kind == Kind::poster) {
            QVERIFY(card->findChild<NetworkImageView*>(u"composer-video-preview"_s));
        }
        if (kind == Kind::localVideo) {
            LocalVideoPreview* preview = card->localPreview();
            QVERIFY(preview);
            if (engineMade) {
                QTRY_COMPARE(m_engines.made.size(), 1);
                QCOMPARE(m_engines.last()->url(), QUrl::fromLocalFile(clip));
                // finishLoad is not called in this test, so the preview remains in preparation and
                // its fallback shows progress.
                QVERIFY(preview->isInitializing());
                QVERIFY(card->findChild<ComposerVideoFallback*>()->showsProgress());
            } else {
                // The failed state uses the same fallback widget, but without the progress sign,
                // since nothing is under way.
                QTRY_VERIFY(preview->hasFailed());
                QVERIFY(!card->findChild<ComposerVideoFallback*>()->showsProgress());
            }
        }
        // Checked again at the end for all rows, so that a poster, a fallback or a failed path has
        // made no engine and a local file just the one.
        QCOMPARE(m_engines.made.size(), engineMade ? 1 : 0);
    }

    void holdsThePreparedFrameWithoutPlaying()
    {
        const QString clip = writeFile(u"clip.mp4"_s);
        auto* card = showCard(videoRecord(clip), std::nullopt, 600);
        QTRY_COMPARE(m_engines.made.size(), 1);
        FakeVideoBackend* engine = m_engines.last();
        // Started on purpose before loading ends; otherwise the isPlaying check below would pass
        // even if the preview never paused the engine.
        engine->play();
        engine->finishLoad(16.0 / 9.0);
        LocalVideoPreview* preview = card->localPreview();
        // The preview takes the engine as its player only after preparation, so a matching pointer
        // marks the end of that phase.
        QTRY_COMPARE(preview->player(), engine);
        QVERIFY(!engine->isPlaying());
        QVERIFY(!preview->isInitializing());
        QVERIFY(!preview->showsFallback());
        // At 16:9 a width of 600 gives a height of about 338, well below 1.4 x 600 = 840, so
        // nothing is shrunk.
        QVERIFY(!preview->isShrunk());
    }

    // A video narrower than the card stands at its left, as its poster and the composer's
    // pictures do, so a sheet over the middle of the window leaves it in sight under the scrim.
    void aNarrowVideoStandsAtTheLeft()
    {
        const QString clip = writeFile(u"clip.mp4"_s);
        auto* card = showCard(videoRecord(clip), std::nullopt, 600);
        QTRY_COMPARE(m_engines.made.size(), 1);
        FakeVideoBackend* engine = m_engines.last();
        engine->finishLoad(4.0 / 3.0);
        LocalVideoPreview* preview = card->localPreview();
        QTRY_COMPARE(preview->player(), engine);
        engine->showFrame();
        auto* surface = preview->findChild<QWidget*>(u"composer-local-video-surface"_s);
        // A tiny frame stays at its own size and is not stretched to the card's 600 pixels, which
        // leaves room to see on which side it stands.
        QTRY_COMPARE(surface->size(), QSize(4, 3));
        QVERIFY(!preview->isShrunk());
        QVERIFY(surface->isVisible());
        // Both corners are mapped into the card's coordinates, since the surface and the preview
        // have different parents.
        QCOMPARE(surface->mapTo(card, QPoint(0, 0)).x(), preview->mapTo(card, QPoint(0, 0)).x());
        // The preview itself still spans the card. Without this check, equal left edges could also
        // come from a narrow preview wrapped around the surface and placed anywhere.
        QVERIFY(preview->width() > 500);
    }

    void aPortraitVideoShrinksUntilTapped()
    {
        const QString clip = writeFile(u"clip.mp4"_s);
        auto* card = showCard(videoRecord(clip), std::nullopt, 400);
        QTRY_COMPARE(m_engines.made.size(), 1);
        // At the full width of 400, a 9:16 picture would be about 711 high, above the limit of 1.4
        // x 400 = 560, so it has to shrink.
        m_engines.last()->finishLoad(9.0 / 16.0);
        LocalVideoPreview* preview = card->localPreview();
        QTRY_VERIFY(preview->player());
        QTRY_VERIFY(preview->isShrunk());
        auto* notice = preview->findChild<ShrinkableVideoNotice*>();
        QVERIFY(notice->isVisible());
        // 1.4 and 0.5 without settings: the longer side shrinks to half the width.
        QCOMPARE(notice->height() - ShrinkableVideoNotice::kStripHeight, 200);
        // The click is sent to the preview at the centre of the notice, so the preview has to
        // handle the tap itself. Expanding takes effect at once, while the notice may disappear a
        // little later.
        QTest::mouseClick(preview, Qt::LeftButton, {}, notice->geometry().center());
        QVERIFY(preview->isExpanded());
        QVERIFY(!preview->isShrunk());
        QTRY_VERIFY(!notice->isVisible());
    }

    // The first engine never finishes loading. The new path must not wait for it, and the held
    // engine must not become the player afterwards.
    void aNewPathOvertakesAHeldPreparation()
    {
        const QString first = writeFile(u"first.mp4"_s);
        const QString second = writeFile(u"second.mp4"_s);
        auto* card = showCard(videoRecord(first));
        QTRY_COMPARE(m_engines.made.size(), 1);
        LocalVideoPreview* preview = card->localPreview();
        card->setData(videoRecord(second), std::nullopt);
        // The preview widget is kept and given the new path, so pointers to it remain valid across
        // setData.
        QCOMPARE(card->localPreview(), preview);
        QTRY_COMPARE(m_engines.made.size(), 2);
        // The entry of the first engine stays in the list but turns null once that engine is
        // destroyed, so the count is 2 while only one engine is alive.
        QTRY_VERIFY(!m_engines.made.first());
        m_engines.last()->finishLoad(16.0 / 9.0);
        QTRY_COMPARE(preview->player(), m_engines.last());
        // Confirms that the player belongs to the second file and not to the path whose
        // preparation was given up.
        QCOMPARE(m_engines.last()->url(), QUrl::fromLocalFile(second));
    }
};

QTEST_MAIN(TestVideoPlaceholderEmbedCard)
#include "test_video_placeholder_embed_card.moc"
