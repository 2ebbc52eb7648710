#pragma once

#include "support/fake_answer_gate.h"
#include "support/fake_forum_server.h"
#include "support/fake_http_response.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Queues the answer for the next matching request and holds it until the returned gate opens.
inline std::shared_ptr<FakeAnswerGate> holdNextAnswer(FakeForumServer& server,
                                                      const QByteArray& method, const QString& host,
                                                      const QString& path, FakeHttpResponse answer)
{
    auto gate = std::make_shared<FakeAnswerGate>();
    server.queueResponses(method, host, path, answer.holdUntil(gate));
    return gate;
}
