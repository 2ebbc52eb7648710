#pragma once

struct FakeGiftState;

// The demo accounts' Hcoin: the demo account holds 120 with three items waiting on the "me"
// page; the second account holds 36 with one item of its own, so a switch of account shows other
// coins.
void fillDemoCoins(FakeGiftState& state);
