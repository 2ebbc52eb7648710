/*
 * Tests the image card of the composer: which picture or fallback it shows, how large the picture
 * becomes, and how its caption is edited and displayed. One image loader and one temporary folder
 * serve the whole run, while showCard replaces the window and card, and cleanup drops them after a
 * test. The card's change callback gathers captions in m_captions, which the dialog tests compare
 * with what was typed. Loading, layout and dialogs finish at their own pace, so many checks poll.
 */
#include "network/api_config.h"
#include "services/media/image_loader.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "support/manual_clock.h"
#include "support/task_runner.h"
#include "support/try_hang_guard.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/reply_page_locator_cache_store.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/common/network_image_view.h"
#include "widgets/common/pelorand_shrinkable_image.h"
#include "widgets/composer/cards/composer_image_fallback.h"
#include "widgets/composer/cards/image_caption_dialog.h"
#include "widgets/composer/cards/image_placeholder_embed_card.h"

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

using Captions = QList<std::optional<QString>>;

namespace {

// The id and label are fixed because the callback in showCard compares reported records with the
// same two values.
PelorandImagePlaceholderEmbedData imageRecord(const QString& source,
                                              std::optional<QString> caption = std::nullopt)
{
    PelorandImagePlaceholderEmbedData data;
    data.attachmentId = u"image-attachment-1-1"_s;
    data.label = u"a.png"_s;
    data.caption = std::move(caption);
    // Tests for null and not for empty, so a blank source is still stored as a source; only a null
    // string makes a record without one.
    if (!source.isNull()) {
        data.sourceUrl = source;
    }
    return data;
}

} // namespace

class TestImagePlaceholderEmbedCard final : public QObject {
    Q_OBJECT

private:
    // Files written here stay until the test object goes, so names must differ between tests that
    // need different content.
    QTemporaryDir m_dir;
    // Cards get a plain pointer to it, so it has to outlive m_window.
    std::unique_ptr<ImageLoader> m_loader;
    std::unique_ptr<QWidget> m_window;
    Captions m_captions;

    // Gives back the full path, or an empty string when saving fails. QImage::save takes the
    // format from the suffix, so the name needs one that Qt can write.
    QString writePicture(const QString& name, QSize size)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor(30, 120, 200));
        const QString path = m_dir.filePath(name);
        return picture.save(path) ? path : QString();
    }

    // The card in a window of the given width; what it reports is kept.
    ImagePlaceholderEmbedCard* showCard(const PelorandImagePlaceholderEmbedData& data,
                                        bool readOnly = false, int width = 600,
                                        AppSettingsViewModel* settings = nullptr)
    {
        // Assigning a new window deletes the previous one with its card, so pointers from an
        // earlier call are dead after this line.
        m_window = std::make_unique<QWidget>();
        m_window->resize(width, 700);
        auto* layout = new QVBoxLayout(m_window.get());
        // Without margins the card gets the full window width, and the sizes expected by the
        // shrink tests are worked out from that width.
        layout->setContentsMargins(0, 0, 0, 0);
        auto* card =
            new ImagePlaceholderEmbedCard(data, readOnly, m_loader.get(), settings, m_window.get());
        // Only the caption is kept. The id and label are checked on the spot, since editing a
        // caption must leave the rest of the record's identity alone.
        card->setOnChanged([this](const PelorandImagePlaceholderEmbedData& record) {
            m_captions.append(record.caption);
            QCOMPARE(record.attachmentId, u"image-attachment-1-1"_s);
            QCOMPARE(record.label, u"a.png"_s);
        });
        layout->addWidget(card);
        // The stretch takes the spare height, so the card is not pulled taller than it wants to
        // be.
        layout->addStretch(1);
        m_window->show();
        return card;
    }

    // Clicks the edit button and waits for a visible dialog. Gives null when the card has no such
    // button or when the dialog does not appear within the time limit, so callers check the result
    // first.
    ImageCaptionDialog* openCaptionDialog(ImagePlaceholderEmbedCard* card)
    {
        auto* edit = card->findChild<QToolButton*>(u"composer-image-edit-button"_s);
        if (!edit) {
            return nullptr;
        }
        QTest::mouseClick(edit, Qt::LeftButton);
        ImageCaptionDialog* dialog = nullptr;
        // The search is repeated in the condition because the dialog need not exist yet when the
        // click returns.
        const bool shown = QTest::qWaitFor(
            [&] {
                dialog = m_window->findChild<ImageCaptionDialog*>();
                return dialog && dialog->isVisible();
            },
            kTryHangGuardMs);
        return shown ? dialog : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_loader = std::make_unique<ImageLoader>(ForumEndpoints::production());
    }

    void cleanup()
    {
        // The window goes first: its card reports into m_captions, so clearing afterwards leaves
        // the next test an empty list in any case.
        m_window.reset();
        m_captions.clear();
    }

    // By now cleanup has dropped the last window, so no card still points to the loader.
    void cleanupTestCase() { m_loader.reset(); }

    void unshowablePicturesGiveTheFallback_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("label");
        QTest::newRow("no source") << QString() << u"a.png"_s;
        QTest::newRow("spaces only") << u"   "_s << u"a.png"_s;
        // Bare names like this one are placed in the temporary folder by the test body; this file
        // is never written.
        QTest::newRow("missing file") << u"missing.png"_s << u"a.png"_s;
        QTest::newRow("not a picture") << u"not-a-picture.png"_s << u"a.png"_s;
        // From restored or pasted content a share on another machine is never opened.
        QTest::newRow("UNC path from content") << u"\\\\host\\share\\a.png"_s << u"a.png"_s;
        QTest::newRow("UNC path with slashes") << u"//host/share/a.png"_s << u"a.png"_s;
        QTest::newRow("host-named file URL") << u"file://host/share/a.png"_s << u"a.png"_s;
        QTest::newRow("default label") << QString() << u"图片"_s;
    }

    void unshowablePicturesGiveTheFallback()
    {
        QFETCH(QString, source);
        QFETCH(QString, label);
        // The suffix promises a picture but the content is text, so only an attempt to decode it
        // can reveal the failure.
        QFile text(m_dir.filePath(u"not-a-picture.png"_s));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("plain text");
        text.close();
        // Turns bare file names into full paths. The share rows end in .png as well, but they
        // contain a slash or backslash and must reach the card unchanged.
        if (source.endsWith(u".png"_s) && !source.contains(u'/') && !source.contains(u'\\')) {
            source = m_dir.filePath(source);
        }
        PelorandImagePlaceholderEmbedData data = imageRecord(source);
        // This label marks the row whose record is built from an empty JSON object, so the text on
        // show is the default that fromJson supplies.
        if (label == u"图片"_s) {
            data = PelorandImagePlaceholderEmbedData::fromJson(Json::object());
        }
        ImagePlaceholderEmbedCard* card = showCard(data);
        // Polled because a missing or unreadable file is known only once loading has been tried.
        QTRY_VERIFY(card->showsFallback());
        QVERIFY(!card->preview());
        auto* fallback = card->findChild<ComposerImageFallback*>(u"composer-image-fallback"_s);
        QVERIFY(fallback && fallback->isVisible());
        QCOMPARE(fallback->findChild<QLabel*>(u"composer-image-fallback-label"_s)->text(), label);
        // The card stays usable.
        QVERIFY(card->findChild<QToolButton*>(u"composer-image-edit-button"_s)->isVisible());
        QVERIFY(card->findChild<QWidget*>(u"composer-image-preview-box"_s)->height() >= 120);
    }

    void aLocalPictureIsShownAndShrunkLikePostImages_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shrunk");
        QTest::addColumn<QSize>("shownSize");
        // Fitted to 400: 400 x 1600, longer than 1.4 x 400; shrunk to a longer side of 200.
        QTest::newRow("tall") << QSize(800, 3200) << 400 << true << QSize(50, 200);
        // 540 is below 1.4 x 400: fitted.
        QTest::newRow("under the trigger") << QSize(400, 540) << 400 << false << QSize(400, 540);
        // Smaller than the window in both directions: it keeps its own size and is not scaled up
        // to the width.
        QTest::newRow("small") << QSize(120, 60) << 400 << false << QSize(120, 60);
    }

    void aLocalPictureIsShownAndShrunkLikePostImages()
    {
        QFETCH(QSize, size);
        QFETCH(int, width);
        QFETCH(bool, shrunk);
        QFETCH(QSize, shownSize);
        // One file per row: the loader keeps pictures by address.
        const QString path =
            writePicture(QString::fromUtf8(QTest::currentDataTag()) + u".png"_s, size);
        QVERIFY(!path.isEmpty());
        // Written as the picker gives it, with spaces around.
        ImagePlaceholderEmbedCard* card =
            showCard(imageRecord(u"  "_s + path + u" "_s), false, width);
        // The preview must be there straight after construction, whereas the picture's size is
        // known only after loading and is polled below.
        QVERIFY(card->preview());
        auto* view = card->findChild<NetworkImageView*>(u"composer-image-preview"_s);
        QVERIFY(view);
        QTRY_VERIFY(view->imageSize().has_value());
        QVERIFY(!card->showsFallback());
        QCOMPARE(card->preview()->isShrunk(), shrunk);
        // The shrunk flag is already right at this point, but the widget's size may follow in a
        // later layout pass.
        QTRY_COMPARE(view->size(), shownSize);
        QVERIFY(card->findChild<QWidget*>(u"composer-image-preview-box"_s)->height() >= 120);

        // A new caption keeps the preview; a new source makes a new one.
        PelorandShrinkableImage* preview = card->preview();
        // The first record had spaces around the path and this one has none. The preview must
        // survive, so sources are compared after trimming, not as raw text.
        card->setData(imageRecord(path, u"说明"_s));
        QCOMPARE(card->preview(), preview);
        // Nothing was written under this name, so the changed source has to end in the fallback in
        // place of the old picture.
        card->setData(imageRecord(m_dir.filePath(u"gone.png"_s)));
        QTRY_VERIFY(card->showsFallback());
    }

    void theShrinkFactorsFollowTheSettings()
    {
        ManualClock clock;
        InMemoryPreferencesStore preferences;
        ReplyPageLocatorCacheService cache(
            std::make_unique<ReplyPageLocatorCacheStore>(preferences), clock,
            ReplyPageLocatorCacheService::defaultSaveDelay);
        ApiConfig api(ForumEndpoints::production());
        AppSettingsViewModel settings(cache, api, preferences);
        // A square picture has no longer side, so 300 is the single number that both factors are
        // measured against.
        const QString path = writePicture(u"square.png"_s, QSize(300, 300));
        ImagePlaceholderEmbedCard* card = showCard(imageRecord(path), false, 400, &settings);
        auto* view = card->findChild<NetworkImageView*>(u"composer-image-preview"_s);
        QTRY_VERIFY(view->imageSize().has_value());
        // 300 is not above 1.4 x 400.
        QVERIFY(!card->preview()->isShrunk());
        // Above 0.6 x 400 it is; shrunk to 0.35 x 400.
        runTask(settings.updateImageShrinkTargetWidthFactor(0.35));
        // The target was set first and changes nothing while the trigger is still 1.4. With 0.6
        // the limit falls to 240, the 300-pixel side passes it, and the picture shrinks to 0.35 x
        // 400 = 140.
        runTask(settings.updateImageShrinkTriggerWidthFactor(0.6));
        // Not polled: the card has to react to the settings while they are being changed, and only
        // the resize may come later.
        QVERIFY(card->preview()->isShrunk());
        QTRY_COMPARE(view->size(), QSize(140, 140));
    }

    void theCaptionDialogStoresTheTextAsTyped_data()
    {
        QTest::addColumn<std::optional<QString>>("initial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("save");
        QTest::addColumn<Captions>("reported");
        // The outer spaces must survive in the record; trimming belongs to the line under the
        // picture, not to the stored caption.
        QTest::newRow("new caption with spaces kept")
            << std::optional<QString>() << u"  猫在睡觉 "_s << true << Captions{u"  猫在睡觉 "_s};
        QTest::newRow("two lines") << std::optional<QString>(u"旧"_s) << u"第一行\n第二行"_s << true
                                   << Captions{u"第一行\n第二行"_s};
        // Saved empty: an empty caption, not an absent one.
        QTest::newRow("emptied") << std::optional<QString>(u"旧"_s) << QString() << true
                                 << Captions{QString(u""_s)};
        // Cancelling gives no report at all, which is different from reporting the old caption
        // again.
        QTest::newRow("cancelled")
            << std::optional<QString>(u"旧"_s) << u"新"_s << false << Captions{};
    }

    void theCaptionDialogStoresTheTextAsTyped()
    {
        QFETCH(std::optional<QString>, initial);
        QFETCH(QString, typed);
        QFETCH(bool, save);
        QFETCH(Captions, reported);
        ImagePlaceholderEmbedCard* card = showCard(imageRecord(QString(), initial));
        ImageCaptionDialog* dialog = openCaptionDialog(card);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"图片说明"_s);
        QPlainTextEdit* field = dialog->field();
        QCOMPARE(field->objectName(), u"composer-image-caption-field"_s);
        // An absent caption and an empty one look the same in the field; the difference matters
        // only in the record.
        QCOMPARE(field->toPlainText(), initial.value_or(QString()));
        QCOMPARE(field->placeholderText(), u"可选：补一句图片说明"_s);
        // At least two lines high.
        QVERIFY(field->height() >= 2 * field->fontMetrics().lineSpacing());
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // As an input method commits it (key clicks carry only ASCII).
        field->insertPlainText(typed);
        const QString button = save ? u"composer-image-caption-save-button"_s
                                    : u"composer-image-caption-cancel-button"_s;
        QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
        // Waits until the dialog object is gone and not merely hidden, so closed dialogs do not
        // pile up under the window.
        QTRY_VERIFY(!m_window->findChild<ImageCaptionDialog*>());
        QCOMPARE(m_captions, reported);
        // Saving must store a caption even when the text is empty, so none of the reported values
        // may be an absent optional.
        for (const std::optional<QString>& caption : std::as_const(m_captions)) {
            QVERIFY(caption.has_value());
        }
    }

    void theFieldGrowsWithItsText()
    {
        ImagePlaceholderEmbedCard* card = showCard(imageRecord(QString()));
        ImageCaptionDialog* dialog = openCaptionDialog(card);
        QVERIFY(dialog);
        // Height with no text, where the two-line minimum applies; five lines have to exceed it.
        const int empty = dialog->field()->height();
        dialog->field()->setPlainText(u"一\n二\n三\n四\n五"_s);
        QTRY_VERIFY(dialog->field()->height() > empty);
        // Escape counts as cancelling: the text was changed above, yet nothing may be reported.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!m_window->findChild<ImageCaptionDialog*>());
        QVERIFY(m_captions.isEmpty());
    }

    void theCaptionLineShowsTheTrimmedCaption_data()
    {
        QTest::addColumn<std::optional<QString>>("caption");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << std::optional<QString>() << QString();
        // A line break counts as white space too, so nothing is left after trimming and the line
        // is hidden.
        QTest::newRow("spaces only") << std::optional<QString>(u"  \n "_s) << QString();
        QTest::newRow("trimmed") << std::optional<QString>(u"  窗外 "_s) << u"窗外"_s;
    }

    void theCaptionLineShowsTheTrimmedCaption()
    {
        QFETCH(std::optional<QString>, caption);
        QFETCH(QString, shown);
        ImagePlaceholderEmbedCard* card = showCard(imageRecord(QString(), caption));
        auto* line = card->findChild<QLabel*>(u"composer-image-caption"_s);
        // With nothing to show the label is hidden, not left visible and empty, so it takes no
        // room in the card's layout.
        QCOMPARE(line->isVisible(), !shown.isEmpty());
        if (!shown.isEmpty()) {
            QCOMPARE(line->text(), shown);
        }
    }

    void buttonsFollowReadOnlyAndTheRemoveCallback()
    {
        ImagePlaceholderEmbedCard* card = showCard(imageRecord(QString()));
        auto* remove = card->findChild<QToolButton*>(u"composer-image-remove-button"_s);
        QCOMPARE(card->findChild<QToolButton*>(u"composer-image-edit-button"_s)->toolTip(),
                 u"编辑图片说明"_s);
        // Hidden until a callback is set, because before that a click would have nothing to call.
        QVERIFY(!remove->isVisible());
        int removed = 0;
        card->setOnRemove([&] { ++removed; });
        QVERIFY(remove->isVisible());
        QCOMPARE(remove->toolTip(), u"移除图片"_s);
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(removed, 1);

        // Replaces the window, so card and remove from above must not be used any more.
        ImagePlaceholderEmbedCard* readOnly = showCard(imageRecord(QString(), u"说明"_s), true);
        readOnly->setOnRemove([&] { ++removed; });
        // Searched without a name: a read-only card has neither the edit nor the remove button,
        // even with a callback set. The caption stays visible.
        QVERIFY(!readOnly->findChild<QToolButton*>());
        QVERIFY(readOnly->findChild<QLabel*>(u"composer-image-caption"_s)->isVisible());
    }
};

QTEST_MAIN(TestImagePlaceholderEmbedCard)
#include "test_image_placeholder_embed_card.moc"
