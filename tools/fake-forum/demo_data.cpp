#include "demo_data.h"

#include "support/fake_forum_server.h"
#include "support/fake_gift_routes.h"
#include "support/fake_thread_action_routes.h"

void registerDemoData(FakeForumServer& server, const QString& domain)
{
    const QString host = QStringLiteral("bbs.") + domain;
    const QString page =
        QStringLiteral("<!DOCTYPE html>\n"
                       "<html lang=\"zh-CN\">\n"
                       "<head><meta charset=\"utf-8\"><title>演示论坛</title></head>\n"
                       "<body>\n"
                       "<h1>演示论坛</h1>\n"
                       "<p>这里是 Pelorand 的演示论坛，所有内容都是虚构的，仅供演示和测试。</p>\n"
                       "</body>\n"
                       "</html>\n");
    server.setResponse("GET", host, QStringLiteral("/"), FakeHttpResponse::html(page));
    registerFakeThreadActionRoutes(server, domain);
    registerFakeGiftRoutes(server, domain);
}
