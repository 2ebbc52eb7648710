/*
 * Checks the panel that lists a composer's attachments, one AttachmentTile per item. Each test
 * builds attachments with the helper below, shows the panel, and finds tiles by an object name
 * that ends in the attachment's id. The tests cover the texts of a row, the cutting of long paths,
 * removal from a row's button, and how setAttachments() replaces rows while keeping unchanged
 * ones. Replaced tiles are deleted later from the event loop, so checks for their disappearance
 * use QTRY_VERIFY.
 */
#include "widgets/composer/attachment_tile.h"
#include "widgets/composer/composer_accessory_panel.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

// These enums are used as test data columns, which store their values through Qt's meta-type
// system.
Q_DECLARE_METATYPE(ComposerUploadState)
Q_DECLARE_METATYPE(ComposerAttachmentType)

namespace {

// Builds an item whose label is its id plus ".file", so id "a" is expected to show as "a.file".
ComposerAttachment attachment(const QString& id, ComposerAttachmentType type,
                              ComposerUploadState state, double progress,
                              std::optional<QString> localPath)
{
    ComposerAttachment item;
    item.id = id;
    item.type = type;
    item.uploadState = state;
    item.progress = progress;
    item.label = id + u".file"_s;
    item.localPath = std::move(localPath);
    // The remote address and the error text are filled in for every state, even a successful one,
    // so that a row leaking either of them is caught.
    item.remoteUrl = u"https://pic.vizu.com/"_s + id;
    item.errorMessage = u"图片上传失败（500）。"_s;
    return item;
}

// The rows that are shown, in order, by attachment id.
QStringList shownRows(const ComposerAccessoryPanel& panel)
{
    QStringList ids;
    // A tile that was taken out can still be a child of the panel until its deletion runs, so
    // hidden tiles are skipped. The panel must have been shown, since isVisible() is false for
    // children of a hidden window.
    for (const AttachmentTile* tile : panel.findChildren<AttachmentTile*>()) {
        if (tile->isVisible()) {
            ids.append(tile->attachment().id);
        }
    }
    return ids;
}

} // namespace

class TestComposerAccessoryPanel final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aRowShowsKindLabelStateAndPath_data()
    {
        // Both texts expected of the row, the state and the path, are given literally; the label,
        // the remove button and the absence of leaked texts are the same for all rows.
        QTest::addColumn<ComposerAttachmentType>("type");
        QTest::addColumn<ComposerUploadState>("state");
        QTest::addColumn<double>("progress");
        QTest::addColumn<std::optional<QString>>("localPath");
        QTest::addColumn<QString>("stateText");
        // Empty: no path line.
        QTest::addColumn<QString>("pathLine");
        const auto image = ComposerAttachmentType::image;
        const auto video = ComposerAttachmentType::video;
        const std::optional<QString> none;
        // The path has blanks around it, and the rows using it expect them to be trimmed.
        const std::optional<QString> picked(u"  C:\\Users\\me\\Pictures\\猫.png "_s);
        const QString trimmedPath = u"C:\\Users\\me\\Pictures\\猫.png"_s;
        QTest::newRow("picked image")
            << image << ComposerUploadState::pending << 0.0 << picked << u"待处理"_s << trimmedPath;
        // The percentage is the progress times 100, here 0.18 giving 18%.
        QTest::newRow("new video") << video << ComposerUploadState::uploading << 0.18 << picked
                                   << u"上传中 18%"_s << trimmedPath;
        QTest::newRow("image uploading at send") << image << ComposerUploadState::uploading << 0.35
                                                 << picked << u"上传中 35%"_s << trimmedPath;
        // 0.125 is 12.5%, which is shown as 13%, so cutting off the fraction would fail here. The
        // value is exact in binary, so the half is a true half.
        QTest::newRow("halfway rounds up") << image << ComposerUploadState::uploading << 0.125
                                           << none << u"上传中 13%"_s << QString();
        // A progress of zero still shows a percentage while the state is uploading.
        QTest::newRow("nothing yet") << video << ComposerUploadState::uploading << 0.0 << none
                                     << u"上传中 0%"_s << QString();
        // Once uploaded, the state text has no percentage, although the progress is 1.
        QTest::newRow("uploaded keeps its path") << image << ComposerUploadState::uploaded << 1.0
                                                 << picked << u"已就绪"_s << trimmedPath;
        // The error text is not shown.
        QTest::newRow("failed") << video << ComposerUploadState::failed << 0.4 << picked
                                << u"失败"_s << trimmedPath;
        QTest::newRow("video before its file is picked")
            << video << ComposerUploadState::pending << 0.0 << none << u"待处理"_s << QString();
        // A built-in emotion's picture is one of the program's own: its name is the label.
        QTest::newRow("built-in emotion")
            << image << ComposerUploadState::pending << 0.0
            << std::optional<QString>(u":/assets/emotions/smile.png"_s) << u"待处理"_s << QString();
        // A path can be present and still be blank; after trimming nothing is left, and the row
        // looks as if it had no path.
        QTest::newRow("blank path") << image << ComposerUploadState::uploaded << 1.0
                                    << std::optional<QString>(u"  "_s) << u"已就绪"_s << QString();
    }

    void aRowShowsKindLabelStateAndPath()
    {
        QFETCH(ComposerAttachmentType, type);
        QFETCH(ComposerUploadState, state);
        QFETCH(double, progress);
        QFETCH(std::optional<QString>, localPath);
        QFETCH(QString, stateText);
        QFETCH(QString, pathLine);
        const ComposerAttachment item = attachment(u"a"_s, type, state, progress, localPath);
        // The remove callback is left empty. The remove button is still expected to be enabled
        // below.
        ComposerAccessoryPanel panel(u"附件与后续扩展"_s, u"说明"_s, {item}, {});
        panel.resize(480, 300);
        panel.show();
        const auto* tile = panel.findChild<AttachmentTile*>(u"composer-attachment-tile-a"_s);
        QVERIFY(tile);
        QCOMPARE(tile->labelText(), u"a.file"_s);
        QCOMPARE(tile->stateText(), stateText);
        QCOMPARE(tile->pathText(), pathLine);
        // pathText() is the full path and shownPathLine() is what fits the row. These paths are
        // short enough at a width of 480 for the two to be equal.
        QCOMPARE(tile->shownPathLine(), pathLine);
        // Accessible texts are included because a screen reader would read out an error or an
        // address that the visible lines leave out.
        for (const QString& shown : {tile->labelText(), tile->stateText(), tile->pathText(),
                                     tile->accessibleName(), tile->accessibleDescription()}) {
            QVERIFY(!shown.contains(u"上传失败"_s));
            QVERIFY(!shown.contains(u"https://"_s));
        }
        // The three lines fit the row, however many there are.
        QVERIFY(tile->height() >= tile->sizeHint().height());
        auto* remove = tile->findChild<QToolButton*>(u"composer-attachment-remove-button"_s);
        QCOMPARE(remove->toolTip(), u"移除"_s);
        QVERIFY(remove->isEnabled());
    }

    void aLongPathIsCutOnOneLine()
    {
        // 207 characters without a space cannot fit a panel 400 pixels wide, and there is no space
        // at which a line could break.
        const QString longPath = u"C:\\"_s + QString(200, u'x') + u".png"_s;
        ComposerAccessoryPanel panel(u"附件与状态"_s, u"说明"_s,
                                     {attachment(u"a"_s, ComposerAttachmentType::image,
                                                 ComposerUploadState::pending, 0, longPath)},
                                     {});
        panel.resize(400, 300);
        panel.show();
        auto* tile = panel.findChild<AttachmentTile*>(u"composer-attachment-tile-a"_s);
        // The tile's geometry comes from the layout, so the measurements below wait until it has a
        // width.
        QTRY_VERIFY(tile->width() > 0);
        // A long path must not push the row wider than the panel; it is the text that gives way.
        QVERIFY(tile->width() <= panel.width());
        const QString line = tile->shownPathLine();
        QVERIFY(line.endsWith(u"…"_s));
        QVERIFY(line.size() < longPath.size());
        // Only the drawn line is cut; the full path stays available here and in the accessible
        // description.
        QCOMPARE(tile->pathText(), longPath);
        QVERIFY(tile->accessibleDescription().endsWith(longPath));
        // The close button stays inside the row, at its right end.
        const auto* remove = tile->findChild<QToolButton*>(u"composer-attachment-remove-button"_s);
        QVERIFY(tile->rect().contains(remove->geometry()));
        // Being inside the row is not enough to show the button's place, so its right edge must
        // also lie within about 16 pixels of the row's.
        QVERIFY(remove->geometry().right() > tile->width() - 16);
    }

    void rowsFollowTheListAndRemoveByIdFromTheirOwnButton()
    {
        const QList<ComposerAttachment> all{
            attachment(u"image-1"_s, ComposerAttachmentType::image, ComposerUploadState::pending, 0,
                       u"C:\\a.png"_s),
            attachment(u"video-1"_s, ComposerAttachmentType::video, ComposerUploadState::uploading,
                       0.18, u"C:\\v.mp4"_s),
            attachment(u"image-2"_s, ComposerAttachmentType::image, ComposerUploadState::uploaded,
                       1, std::nullopt)};
        // Both variables are declared before the panel is built because the callback captures them
        // by reference. It reads the panel only on a click, when the pointer has been set.
        QStringList removed;
        std::unique_ptr<ComposerAccessoryPanel> panel;
        // As the screens do: the controller drops the attachment and the panel gets the new list
        // while the button's click is still running.
        panel = std::make_unique<ComposerAccessoryPanel>(
            u"附件与后续扩展"_s, u"说明"_s, all, [&](const QString& id) {
                removed.append(id);
                // The callback works on a copy of the list and hands it back whole; the panel
                // finds out by itself which rows to drop.
                QList<ComposerAttachment> left = panel->attachments();
                left.removeIf([&](const ComposerAttachment& item) { return item.id == id; });
                panel->setAttachments(left);
            });
        panel->resize(480, 600);
        panel->show();
        // Confirms the starting order, so that the shorter list after the click can be put down to
        // the removal.
        QCOMPARE(shownRows(*panel), (QStringList{u"image-1"_s, u"video-1"_s, u"image-2"_s}));

        auto* video = panel->findChild<AttachmentTile*>(u"composer-attachment-tile-video-1"_s);
        // The middle row is used, so a callback that passed the first or last id, or a wrong
        // index, would be noticed.
        QTest::mouseClick(video->findChild<QToolButton*>(u"composer-attachment-remove-button"_s),
                          Qt::LeftButton);
        QCOMPARE(removed, QStringList{u"video-1"_s});
        // The row must be gone from view as soon as the click returns, even if its object still
        // exists.
        QCOMPARE(shownRows(*panel), (QStringList{u"image-1"_s, u"image-2"_s}));
        // The tile owns the button whose click is running, so it cannot be destroyed inside the
        // callback. QTRY_VERIFY runs the event loop until the deletion has happened.
        QTRY_VERIFY(!panel->findChild<AttachmentTile*>(u"composer-attachment-tile-video-1"_s));
    }

    // An upload's progress changes one attachment: its row shows the new state, in its place,
    // and the rows of the others are the same rows as before.
    void aChangedAttachmentRebuildsOnlyItsOwnRow()
    {
        QList<ComposerAttachment> all{attachment(u"a"_s, ComposerAttachmentType::image,
                                                 ComposerUploadState::uploaded, 1, std::nullopt),
                                      attachment(u"b"_s, ComposerAttachmentType::image,
                                                 ComposerUploadState::uploading, 0.18,
                                                 std::nullopt),
                                      attachment(u"c"_s, ComposerAttachmentType::video,
                                                 ComposerUploadState::pending, 0, std::nullopt)};
        ComposerAccessoryPanel panel(u"附件与后续扩展"_s, u"说明"_s, all, {});
        panel.resize(480, 600);
        panel.show();
        const auto tile = [&panel](const QString& id) {
            return panel.findChild<AttachmentTile*>(u"composer-attachment-tile-"_s + id);
        };
        // A QPointer becomes null when its object is destroyed, which lets the test tell a
        // replaced tile from one that was kept.
        const QPointer<AttachmentTile> first = tile(u"a"_s);
        const QPointer<AttachmentTile> second = tile(u"b"_s);
        const QPointer<AttachmentTile> third = tile(u"c"_s);

        // Only the progress of "b" differs between the two lists; the ids and their order are the
        // same.
        all[1].progress = 0.35;
        panel.setAttachments(all);
        // The same pointer means the widget itself was kept, not an equal one built in its place.
        QCOMPARE(tile(u"a"_s), first.data());
        QCOMPARE(tile(u"c"_s), third.data());
        // The old and new tiles for "b" have the same object name. Waiting for the old one to go
        // makes sure the lookup that follows finds the new one.
        QTRY_VERIFY(!second);
        QCOMPARE(tile(u"b"_s)->stateText(), u"上传中 35%"_s);
        // The rows stand in the list's order.
        QVERIFY(tile(u"a"_s)->y() < tile(u"b"_s)->y());
        // The rebuilt row has to return to the middle; a row simply appended to the layout would
        // stand below "c".
        QVERIFY(tile(u"b"_s)->y() < tile(u"c"_s)->y());
    }

    void anEmptyListShowsOnlyTheTitleAndTheDescription()
    {
        ComposerAccessoryPanel panel(
            u"附件与后续扩展"_s,
            u"已选择的图片和视频附件会显示在这里，过大的正文预览会按设置自动缩放。"_s, {}, {});
        panel.resize(480, 300);
        panel.show();
        // The title and description do not depend on there being attachments.
        QCOMPARE(panel.findChild<QLabel*>(u"composer-accessory-title"_s)->text(),
                 u"附件与后续扩展"_s);
        QVERIFY(panel.findChild<QLabel*>(u"composer-accessory-description"_s)->isVisible());
        QVERIFY(panel.findChildren<AttachmentTile*>().isEmpty());
        // Taken before a row exists, so the comparison below shows that adding one attachment
        // makes the panel ask for more height.
        const int emptyHeight = panel.sizeHint().height();
        panel.setAttachments({attachment(u"a"_s, ComposerAttachmentType::image,
                                         ComposerUploadState::pending, 0, std::nullopt)});
        QVERIFY(panel.sizeHint().height() > emptyHeight);
    }
};

QTEST_MAIN(TestComposerAccessoryPanel)
#include "test_composer_accessory_panel.moc"
