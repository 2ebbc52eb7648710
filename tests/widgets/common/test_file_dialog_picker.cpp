/*
 * Drives the file picker through the real QFileDialog it opens, which the tests find among the
 * children of a fresh window. Each pick leaves a pending task, so a test first accepts, rejects or
 * destroys the dialog and only then runs the task for its answer.
 */
#include "support/task_runner.h"
#include "widgets/common/file_dialog_picker.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const FilePickerFilter kImages{u"Images"_s, {u"jpg"_s, u"png"_s}};

} // namespace

class TestFileDialogPicker final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;

    // Null once the dialog is gone; needs a live m_window, so it can't be called after the window
    // is reset.
    QFileDialog* openedDialog() const { return m_window->findChild<QFileDialog*>(); }

private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    void writesTheFilterLine()
    {
        QCOMPARE(FileDialogPicker::nameFilter(kImages), u"Images (*.jpg *.png)"_s);
    }

    void opensOverTheWindowAndAnswersTheChosenFile()
    {
        // The file has to exist on disk, since the dialog is in ExistingFile mode when it is
        // accepted.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.png"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        FileDialogPicker picker([this] { return m_window.get(); });

        auto task = picker.pickFile(kImages);
        QFileDialog* dialog = openedDialog();
        QVERIFY(dialog);
        // Opened without an event loop of its own: the call is still waiting here.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(dialog->nameFilters(), QStringList{u"Images (*.jpg *.png)"_s});
        dialog->selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog; being virtual, the call
        // still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
        QCOMPARE(runTask(std::move(task)), std::optional(QFileInfo(path).absoluteFilePath()));
        QTRY_VERIFY(!openedDialog());
    }

    void cancelOrAClosedWindowGiveNone()
    {
        FileDialogPicker picker([this] { return m_window.get(); });
        auto cancelled = picker.pickFile(kImages);
        QVERIFY(openedDialog());
        openedDialog()->reject();
        QVERIFY(!runTask(std::move(cancelled)));
        QTRY_VERIFY(!openedDialog());

        auto orphaned = picker.pickFile(kImages);
        QVERIFY(openedDialog());
        // Destroys the dialog, its child, while the pick is still waiting; the task must end with
        // no file rather than hang.
        m_window.reset();
        QVERIFY(!runTask(std::move(orphaned)));
    }
};

QTEST_MAIN(TestFileDialogPicker)
#include "test_file_dialog_picker.moc"
