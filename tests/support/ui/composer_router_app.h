#pragma once

#include "auth/current_user_identity_resolver.h"
#include "support/fake_composer_routes.h"
#include "support/ui/app_router_harness.h"

#include <QSize>
#include <QString>

#include <memory>

class FakeAnswerGate;
class QTemporaryDir;
class ScriptedFilePicker;

// The composers over the program's routes, signed in as user 1, with the fake forum's composer
// routes and the thread pages of what it keeps (every thread and reply user 1's); the toolbar's
// warning about the extra formats is already dismissed.
struct ComposerRouterApp {
    ComposerRouterApp()
        : ComposerRouterApp(QSize(1000, 800))
    {}
    explicit ComposerRouterApp(QSize size);

    // Keeps a thread of user 1 with one reply of this HTML on its first page; its tid (the
    // reply is the last of forum->replies).
    QString keepThreadWithAReply(const QString& replyHtml = QStringLiteral("<p>第一条回复</p>"));

    // The file picker, which the context reads from now on, hands out a small picture written
    // into dir; the forum answers its upload (as "http://pic.vizu.test/u/held.png") only once
    // the gate given back is released.
    std::shared_ptr<FakeAnswerGate> holdAPictureUpload(ScriptedFilePicker& picker,
                                                       const QTemporaryDir& dir);

    // The test forum is shared by the whole process: nothing an earlier user of it left answers
    // or counts here.
    struct FreshForum {
        FreshForum();
    } fresh;
    AppRouterHarness app;
    CurrentUserIdentityResolver resolver;
    std::shared_ptr<FakeComposerState> forum;
};
