#pragma once

#include <QString>

class FakeForumServer;

// The user homes of the demo: the signed-in account's own (its 61 favourites over three pages,
// a few of another board), the second account's (its first favourites page only of another
// board, the board's on the second), and the homes of the demo threads' authors, of the demo
// conversations' partners and of the followers, followed and not in turn, each made from its id
// on its first visit; each with 70 threads, 45 replies and 40 recommends of every kind the user
// home shows. Ids that appear nowhere in the demo answer 404.
void registerDemoUserHomes(FakeForumServer& server, const QString& domain);
