/*
 * Checks how composer widgets look once the program's style sheet is applied, by measuring
 * geometry and counting pixels in grabbed images. init() applies the light theme before each test,
 * and a test that needs the dark one applies it before building its widgets. Editor tests load a
 * delta through ComposerEditorOnScreen, while the details card and the deadline panel stand in
 * plain windows of their own. Windows are waited for until exposed, since positions and colours
 * are only meaningful after layout and painting.
 */
#include "models/composer/pelorand_details_embed_data.h"
#include "models/composer/pelorand_video_placeholder_embed_data.h"
#include "support/composer_document_checks.h"
#include "support/ui/composer_editor_on_screen.h"
#include "theme/app_theme.h"
#include "theme/theme_applier.h"
#include "viewModels/composer/composer_document_controller.h"
#include "widgets/composer/cards/video_placeholder_embed_card.h"
#include "widgets/composer/composer_text_edit.h"
#include "widgets/composer/details/details_embed_card.h"
#include "widgets/composer/quill_composer_editor.h"
#include "widgets/settings/settings_switch.h"
#include "widgets/vote/vote_deadline_panel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// How many pixels of the image are within a small distance of the colour.
int pixelsOf(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The differences of the three channels are added up and alpha is ignored. A pixel off
            // by 8 in each channel gives 24 and counts; one off by 9 in each gives 27 and does
            // not. This leaves room for slightly blended edges.
            if (qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green()) +
                    qAbs(pixel.blue() - colour.blue()) <=
                24) {
                ++count;
            }
        }
    }
    return count;
}

QString videoOp()
{
    PelorandVideoPlaceholderEmbedData data;
    data.attachmentId = u"video-attachment-1-1"_s;
    data.label = u"clip.mp4"_s;
    // The delta serialises as a JSON array with one op. Cutting the first and last character
    // removes the brackets, so the op can be joined with others inside a larger array.
    return QuillDelta(
               {QuillOp::embed(u"pelorand-video-placeholder"_s, json::toStd(data.toJsonString()))})
        .toJsonString()
        .mid(1)
        .chopped(1);
}

} // namespace

// The composer's looks under the program's style sheet, light and dark.
class TestComposerEditorLooks final : public QObject {
    Q_OBJECT

private:
    // Kept after it is applied, so a test can compare painted pixels with the colours of the same
    // theme.
    std::shared_ptr<const AppTheme> m_theme;

    void applyTheme(Brightness brightness)
    {
        m_theme = std::make_shared<const AppTheme>(buildAppTheme(AppThemeInput(), brightness));
        applyAppTheme(*qApp, m_theme);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so a dark theme set by one
    // row does not carry over to the next.
    void init() { applyTheme(Brightness::light); }

    // The text starts 16 pixels inside the editor's box on the left and at the top.
    void theTextSitsSixteenPixelsIn()
    {
        ComposerEditorOnScreen screen;
        screen.show(uR"([{"insert":"正文\n"}])"_s);
        QVERIFY(QTest::qWaitForWindowExposed(screen.area.get()));
        ComposerTextEdit* edit = screen.editor->textEdit();
        // A new cursor stands at position 0, so its rectangle marks where the first character
        // begins.
        QTextCursor start(edit->document());
        const QRect caret = edit->cursorRect(start);
        // cursorRect() is relative to the viewport. Mapping it to the editor adds all margins in
        // between, which together should make 16.
        const QPoint at = edit->viewport()->mapTo(screen.editor, caret.topLeft());
        // One pixel of difference is allowed in either direction.
        QVERIFY2(qAbs(at.x() - 16) <= 1, qPrintable(QString::number(at.x())));
        QVERIFY2(qAbs(at.y() - 16) <= 1, qPrintable(QString::number(at.y())));
    }

    // Inside the editor a card's labels keep their own colours, and the video card's remove
    // button draws its icon; light and dark.
    void cardsInsideTheEditorKeepTheirLooks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void cardsInsideTheEditorKeepTheirLooks()
    {
        QFETCH(bool, dark);
        // The theme goes on before the editor exists, so its cards are created under the style
        // sheet being tested.
        applyTheme(dark ? Brightness::dark : Brightness::light);
        const ColorScheme& scheme = m_theme->colorScheme;
        ComposerEditorOnScreen screen;
        // Any id is answered with a failed upload, because the card's error label is one of the
        // two things whose colour is checked.
        screen.callbacks.findAttachmentById = [](const QString& id) {
            ComposerAttachment attachment;
            attachment.id = id;
            attachment.type = ComposerAttachmentType::video;
            attachment.uploadState = ComposerUploadState::failed;
            attachment.errorMessage = u"视频附件上传失败。"_s;
            return std::optional(attachment);
        };
        screen.callbacks.onRemoveEmbed = [](qsizetype) {};
        // The video op sits between a line of text and its own line break, as a block embed in a
        // document does.
        screen.show(u"[{\"insert\":\"a\\n\"},"_s + videoOp() + u",{\"insert\":\"\\n\"}]"_s);
        QVERIFY(QTest::qWaitForWindowExposed(screen.area.get()));
        QLabel* error = nullptr;
        // The card may appear only after events have run, so the lookup is repeated. The extra
        // parentheses make the assignment a single value for the macro to test.
        QTRY_VERIFY((error = screen.editor->findChild<QLabel*>(u"composer-video-error"_s)));
        QTRY_VERIFY(error->isVisible());
        // A label that took the editor's text colour instead would have hardly any pixels near the
        // error colour; more than 10 shows that the text is drawn in it.
        QVERIFY(pixelsOf(error->grab().toImage(), scheme.error) > 10);
        auto* remove =
            screen.editor->findChild<QAbstractButton*>(u"composer-video-remove-button"_s);
        QVERIFY(remove);
        QTRY_VERIFY(remove->isVisible());
        // Being visible does not prove that the button has an icon, so the icon's colour is looked
        // for in its pixels.
        QVERIFY(pixelsOf(remove->grab().toImage(), scheme.onSecondaryContainer) > 10);
    }

    // A details card with a blank summary keeps its buttons at the right end.
    void aBlankSummaryLeavesTheButtonsAtTheEnd()
    {
        // Index 0 holds the result for the real summary and index 1 the one for the blank summary.
        int editRight[2] = {};
        for (const QString& summary : {u"摘要"_s, u" "_s}) {
            PelorandDetailsEmbedData data;
            data.summary = summary;
            QWidget window;
            auto* column = new QVBoxLayout(&window);
            auto* card = new DetailsEmbedCard(data, false, {}, &window);
            card->setOnRemove([] {});
            column->addWidget(card);
            column->addStretch(1);
            window.resize(600, 400);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            auto* edit = card->findChild<QPushButton*>(u"details-embed-edit-button"_s);
            // The right edge is measured in the card's own coordinates, so the two windows can be
            // compared wherever they are placed.
            editRight[summary.trimmed().isEmpty() ? 1 : 0] =
                edit->mapTo(card, QPoint(edit->width(), 0)).x();
        }
        QCOMPARE(editRight[1], editRight[0]);
        // Equal positions would also result if both cards had their buttons on the left; past 400
        // in a window 600 wide rules that out.
        QVERIFY(editRight[0] > 400);
    }

    // The caret beside a block embed, on the embed's own line, is as tall as a line of text.
    void theCaretBesideABlockIsALineTall()
    {
        ComposerEditorOnScreen screen;
        screen.show(uR"([{"insert":"a\n"},{"insert":{"divider":"hr"}},{"insert":"\n"}])"_s);
        QVERIFY(QTest::qWaitForWindowExposed(screen.area.get()));
        ComposerTextEdit* edit = screen.editor->textEdit();
        // The positions are "a" at 0, its line break at 1, the divider at 2 and the divider's line
        // break at 3, so 3 is just after the divider on the same line.
        screen.controller.setSelection(ComposerSelection::collapsed(3));
        QCOMPARE(edit->textCursor().position(), 3);
        const std::optional<QRect> caret = edit->blockEmbedCaretRect();
        QVERIFY(caret);
        // The built-in caret takes the height of the whole line, which the divider makes more than
        // two text lines tall. This confirms that the case really occurs here.
        QVERIFY(edit->cursorRect().height() > 2 * QFontMetrics(edit->font()).height());
        QVERIFY(caret->height() <= QFontMetrics(edit->font()).height());
        // The short caret stands at the bottom of the tall line.
        QCOMPARE(caret->bottom(), edit->cursorRect().bottom());
        // A width of 0 hides the built-in caret, so that it is not drawn along with the short one.
        QCOMPARE(edit->cursorWidth(), 0);
        // On a line of text the editor's own caret is back.
        screen.controller.setSelection(ComposerSelection::collapsed(1));
        // Position 1 is the end of "a", where no embed shares the line.
        QVERIFY(!edit->blockEmbedCaretRect());
        QVERIFY(edit->cursorWidth() > 0);
    }

    // The poll's deadline: a switch, and a slider that stays where it is while it is dragged.
    void theDeadlineSliderStaysPutWhileDragged()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* panel = new VoteDeadlinePanel(&window);
        column->addWidget(panel);
        column->addStretch(1);
        window.resize(480, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!panel->deadlineSwitch()->inherits("QCheckBox"));
        QVERIFY(panel->deadlineSwitch()->isCheckable());
        // The test expects the slider to become visible once a deadline is set.
        panel->setDeadline(3);
        auto* slider = panel->findChild<QSlider*>(u"vote_panel_deadline_slider"_s);
        QTRY_VERIFY(slider->isVisible());
        // Layout requests still waiting are delivered first; otherwise a late one could move the
        // slider after the position is recorded and be mistaken for an effect of the drag.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPoint before = slider->mapTo(&window, QPoint());
        slider->setSliderDown(true);
        // Anything that pressing the slider changes in the panel would move it only on the next
        // layout pass, so that pass is forced before comparing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        QCOMPARE(slider->mapTo(&window, QPoint()), before);
        slider->setSliderDown(false);
    }
};

QTEST_MAIN(TestComposerEditorLooks)
#include "test_composer_editor_looks.moc"
