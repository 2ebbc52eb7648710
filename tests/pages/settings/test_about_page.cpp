/*
 * Tests the about page and the licenses page it opens, both fed from sources the test controls.
 * AboutPage gets a function returning a coroutine task with the package information, so a test
 * decides when the information arrives or that there is none. LicensesPage gets a name, an
 * optional version and a directory, which the test points at a temporary folder. Labels and
 * buttons are looked up by object name.
 */
#include "pages/settings/about_page.h"
#include "pages/settings/licenses_page.h"
#include "utils/app_context.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroFuture>

using namespace Qt::StringLiterals;

class TestAboutPage final : public QObject {
    Q_OBJECT

private:
    AppContext m_context;

    QString text(QWidget* page, const QString& name)
    {
        // The lookup result is used without a check, so the name must belong to a label that is
        // already on the page.
        return page->findChild<QLabel*>(name)->text();
    }

private Q_SLOTS:
    void readsLoadingUntilThePackageInformationArrives()
    {
        // QPromise can only be moved, so it is shared: the loader lambda stays copyable, and the
        // test keeps a handle to deliver the result later.
        auto promise = std::make_shared<QPromise<std::optional<PackageInfo>>>();
        promise->start();
        AboutPage page(m_context, [promise]() -> QCoro::Task<std::optional<PackageInfo>> {
            co_return co_await promise->future();
        });
        page.resize(480, 800);
        page.show();
        QCOMPARE(text(&page, u"about-app-name"_s), u"Pelorand"_s);
        QCOMPARE(text(&page, u"about-version"_s), u"读取中"_s);
        QCOMPARE(text(&page, u"about-package"_s), u"读取中"_s);
        QCOMPARE(text(&page, u"about-runtime"_s), u"Release"_s);
        QVERIFY(!page.viewModel()->licenseVersion());

        promise->addResult(PackageInfo{u"Pelorand Desk"_s, u"pelorand"_s, u"1.0.3"_s, u"12"_s});
        promise->finish();
        QTRY_COMPARE(text(&page, u"about-version"_s), u"1.0.3+12"_s);
        QCOMPARE(text(&page, u"about-app-name"_s), u"Pelorand Desk"_s);
        QCOMPARE(text(&page, u"about-package"_s), u"pelorand"_s);
        QCOMPARE(page.viewModel()->licenseVersion(), std::optional(u"1.0.3+12"_s));
        QVERIFY(page.viewModel()->thanksThreadUrl().path().endsWith(u"/62810001.html"_s));
    }

    void unreadableInformationKeepsTheLoadingTexts()
    {
        AboutPage page(m_context,
                       []() -> QCoro::Task<std::optional<PackageInfo>> { co_return std::nullopt; });
        // Lets the finished task reach the page first; otherwise the placeholders could pass
        // merely because nothing had been delivered yet.
        QCoreApplication::processEvents();
        QCOMPARE(text(&page, u"about-app-name"_s), u"Pelorand"_s);
        QCOMPARE(text(&page, u"about-version"_s), u"读取中"_s);
    }

    void licensesListWhatIsCarriedUnderTheTitleWithTheVersion()
    {
        QTemporaryDir dir;
        QFile qt(dir.filePath(u"qt.txt"_s));
        QVERIFY(qt.open(QIODevice::WriteOnly));
        qt.write("GNU Lesser General Public License");
        // Closing flushes the text to disk before the page reads the folder. The id is the file
        // name without its suffix: qt.txt is listed as qt.
        qt.close();
        LicensesPage page(u"Pelorand"_s, u"1.0.3+12"_s, dir.path());
        QCOMPARE(page.title(), u"Pelorand 1.0.3+12"_s);
        QCOMPARE(page.listedIds(), QStringList{u"qt"_s});
        QCOMPARE(page.text()->toPlainText(), u"GNU Lesser General Public License"_s);

        // No version leaves the title as the bare name, and a folder that does not exist gives an
        // empty list.
        LicensesPage none(u"Pelorand"_s, std::nullopt, dir.filePath(u"missing"_s));
        QCOMPARE(none.title(), u"Pelorand"_s);
        QVERIFY(none.listedIds().isEmpty());
        QCOMPARE(none.list()->count(), 0);
    }

    void licensesButtonOpensThePageOverTheAboutPage()
    {
        AboutPage page(m_context, []() -> QCoro::Task<std::optional<PackageInfo>> {
            co_return PackageInfo{u"Pelorand"_s, u"pelorand"_s, u"0.1.0"_s, u"1"_s};
        });
        page.resize(480, 800);
        page.show();
        // The version must have arrived before the click, because the licenses title includes it:
        // 0.1.0 and 1 give 0.1.0+1.
        QTRY_COMPARE(text(&page, u"about-version"_s), u"0.1.0+1"_s);
        page.findChild<QPushButton*>(u"about-licenses-button"_s)->click();
        QVERIFY(page.licensesPage());
        QCOMPARE(page.licensesPage()->title(), u"Pelorand 0.1.0+1"_s);
        QCOMPARE(page.licensesPage()->geometry(), page.rect());
    }
};

QTEST_MAIN(TestAboutPage)
#include "test_about_page.moc"
