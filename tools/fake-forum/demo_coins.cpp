/*
 * Sets the balance and waiting items of the demo account directly in the given state, replacing
 * its earlier list, and files a second account under its own key.
 */
#include "demo_coins.h"

#include "support/fake_gift_routes.h"
#include "support/fake_passport_site.h"

void fillDemoCoins(FakeGiftState& state)
{
    state.balance = 120;
    state.receivable = {
        {QStringLiteral("r-1001"), 10, QStringLiteral("每日签到奖励"), 4'102'444'800},
        {QStringLiteral("r-1002"), 25, QStringLiteral("回帖被点亮奖励"), 0},
        {QStringLiteral("r-1003"), 8, QStringLiteral("连续登录奖励"), 0},
    };
    FakeHcoinAccount second;
    second.balance = 36;
    second.receivable = {{QStringLiteral("r-2001"), 15, QStringLiteral("新人礼包"), 0}};
    // The key is the cookie value's text before its first '|'.
    state.otherAccounts.insert(
        FakePassportSite::secondUserCookieValue.section(QLatin1Char('|'), 0, 0), second);
}
