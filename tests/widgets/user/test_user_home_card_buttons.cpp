/*
 * Renders a whole user card in a shown window under the dark theme's style sheet and checks its
 * buttons by geometry and by pixel. The theme goes onto the application once, before the first
 * row, and the same theme object later supplies the expected outline colour. Each row builds a
 * fresh window, waits for the layout to settle, compares rectangles and then grabs the window as
 * an image.
 */
#include "services/user_home/user_home_service.h"
#include "support/fake_user_home_routes.h"
#include "theme/app_theme.h"
#include "theme/theme_applier.h"
#include "widgets/user/user_home_action_row.h"
#include "widgets/user/user_home_info_widget.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// The card's two buttons under the program's style sheet: whole inside their row and the card,
// their outline drawn to its last row, at a wide and a narrow window.
class TestUserHomeCardButtons final : public QObject {
    Q_OBJECT

private:
    const std::shared_ptr<const AppTheme> m_theme =
        std::make_shared<const AppTheme>(buildAppTheme(AppThemeInput(), Brightness::dark));

private Q_SLOTS:
    void initTestCase() { applyAppTheme(*qApp, m_theme); }

    void buttonsFitAndShowTheirOutline_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("480") << 480;
    }

    void buttonsFitAndShowTheirOutline()
    {
        QFETCH(int, width);
        FakeUserHomeAccount account;
        account.euid = QStringLiteral("1234567890123");
        account.puid = 24681357;
        account.nickname = QStringLiteral("夜行者");
        const UserHome home =
            UserHomeService::parseUserPage(QString::fromUtf8(FakeUserHomeState::userPage(account)));
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 16, 0, 16);
        auto* card = new UserHomeInfoWidget(home, nullptr);
        column->addWidget(card);
        column->addStretch(1);
        window.resize(width, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QPushButton* message = card->messageButton();
        // The button's size can still change after the window is exposed, so this polls before the
        // exact comparisons below.
        QTRY_VERIFY(message->height() >= message->minimumHeight());
        for (QPushButton* button : {card->followButton(), message}) {
            QCOMPARE(button->height(), card->actions()->rowButtonHeight());
            QVERIFY(button->height() >= UserHomeActionRow::buttonHeight);
            QVERIFY(card->actions()->rect().contains(button->geometry()));
        }
        // This rectangle is in the coordinates of the row's parent, so only its size is used; the
        // origin is mapped into the card separately.
        const QRect row = card->actions()->geometry();
        QVERIFY(card->rect().contains(QRect(card->actions()->mapTo(card, QPoint()), row.size())));

        // The outline's bottom row, seen through every parent that could cut it.
        const QImage shot = window.grab().toImage();
        const QPoint bottom =
            message->mapTo(&window, QPoint(message->width() / 2, message->height() - 1));
        const QColor outline = m_theme->colorScheme.outline;
        // The image is in device pixels while the point is in logical ones: at a ratio of 2, (240,
        // 99) reads pixel (480, 198).
        QCOMPARE(shot.pixelColor(bottom * shot.devicePixelRatio()), outline);
    }
};

QTEST_MAIN(TestUserHomeCardButtons)
#include "test_user_home_card_buttons.moc"
