#include "pages/composer/reply_composer_sheet.h"
#include "support/task_runner.h"
#include "utils/app_context.h"
#include "utils/single_line_text.h"
#include "widgets/common/sheet_host.h"
#include "widgets/common/tonal_icon_button.h"

#include <QLabel>
#include <QTest>

#include <memory>

class TestReplyComposerSheet final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    AppContext m_context;

    SheetHost* host() const
    {
        return m_window->findChild<SheetHost*>(QStringLiteral("reply-composer-sheet-card-host"));
    }

private Q_SLOTS:
    void initTestCase() { SheetHost::setAnimationsEnabled(false); }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    void showsTheComposerOnTheWindowsBottomEdge()
    {
        auto task = replyComposerSheet::showReplyComposerSheet(
            m_context, m_window.get(), QStringLiteral("回复给 3 楼 · abc"), QStringLiteral("原文"),
            QStringLiteral("42"), QStringLiteral("7"));
        SheetHost* sheet = host();
        QVERIFY(sheet && sheet->isVisible());
        auto* composer =
            sheet->findChild<ReplyComposerSheet*>(QStringLiteral("reply-composer-sheet"));
        QVERIFY(composer && composer->isVisible());
        QCOMPARE(composer->tid(), QStringLiteral("7"));
        QCOMPARE(composer->quotePid(), QStringLiteral("42"));
        QCOMPARE(composer->title(), QStringLiteral("发送回复"));
        QCOMPARE(composer->submitLabel(), QStringLiteral("发送"));
        QCOMPARE(composer->placeholder(), QStringLiteral("写下你的回复"));
        QVERIFY(composer->allowVideo());
        // A card at most 720 wide, centred on the bottom edge, its content drawing its header.
        const QRect card = sheet->card()->geometry();
        QCOMPARE(card.width(), 720);
        QCOMPARE(card.center().x(), m_window->rect().center().x());
        QCOMPARE(card.bottom() + 1, m_window->height());
        QVERIFY(sheet->frame().squareBottom);
        QVERIFY(!sheet->findChild<QWidget*>(QStringLiteral("reply-composer-sheet-card-handle"))
                     ->isVisible());
        sheet->reject();
        QCOMPARE(runTask(std::move(task)), std::optional<ReplyComposerSubmitResult>());
    }

    void answersOnlyForASentReply_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("sent");
        QTest::newRow("sent") << "sent" << true;
        QTest::newRow("closed with another value") << "other" << false;
        QTest::newRow("back button") << "back" << false;
        QTest::newRow("Esc") << "escape" << false;
    }
    void answersOnlyForASentReply()
    {
        QFETCH(QString, how);
        QFETCH(bool, sent);
        auto task = replyComposerSheet::showReplyComposerSheet(
            m_context, m_window.get(), QStringLiteral("当前帖子"), std::nullopt, std::nullopt,
            QStringLiteral("7"));
        SheetHost* sheet = host();
        QVERIFY(sheet);
        auto* composer =
            sheet->findChild<ReplyComposerSheet*>(QStringLiteral("reply-composer-sheet"));
        QVERIFY(composer->quotePid().isEmpty());
        if (how == u"sent") {
            sheet->closeWith(QVariant::fromValue(ReplyComposerSubmitResult()));
        } else if (how == u"other") {
            sheet->closeWith(5);
        } else if (how == u"back") {
            QVERIFY(composer->backButton()->isVisible());
            QTest::mouseClick(composer->backButton(), Qt::LeftButton);
        } else {
            QTest::keyClick(sheet, Qt::Key_Escape);
        }
        const auto result = runTask(std::move(task));
        QCOMPARE(result.has_value(), sent);
        QTRY_VERIFY(!host());
    }

    // What the reply answers names a floor and its author: shown on one line, cut when long.
    void contextLabelIsOneLine_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("回复给 3 楼 · 雨夜")
                               << QStringLiteral("回复给 3 楼 · 雨夜");
        QTest::newRow("line breaks") << QStringLiteral("回复给 3 楼 · 雨\n夜\r\n行人")
                                     << QStringLiteral("回复给 3 楼 · 雨 夜  行人");
        QTest::newRow("separator, override and a control")
            << QStringLiteral("回复给 3 楼 · \u202e雨\u2028夜\u0007")
            << QStringLiteral("回复给 3 楼 · 雨 夜");
        const QString name = QString(10'000, QChar(u'长'));
        QTest::newRow("10,000 characters")
            << QStringLiteral("回复给 ") + name
            << QStringLiteral("回复给 ") + name.left(text::kSingleLineMaxLength - 4) +
                   QStringLiteral("…");
    }

    void contextLabelIsOneLine()
    {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        std::unique_ptr<ReplyComposerSheet> composer(replyComposerSheet::create(
            m_context, QStringLiteral("7"), QString(), label, std::nullopt, false));
        QCOMPARE(composer->contextLabel(), shown);
        const auto* details = composer->findChild<QLabel*>(QStringLiteral("coming-soon-details"));
        QVERIFY(details);
        QCOMPARE(details->text(), shown);
    }
};

QTEST_MAIN(TestReplyComposerSheet)
#include "test_reply_composer_sheet.moc"
