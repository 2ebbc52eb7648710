#pragma once

#include "utils/user_facing_exception.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

class HttpClient;

// Downloading, checking or writing the emotion catalogue failed; the message is meant for the
// user.
class EmotionConfigUpdateException : public UserFacingException {
public:
    using UserFacingException::UserFacingException;
};

// Downloads the emotion catalogue from the program's own web service and writes it, unchanged,
// over the custom catalogue file. The answer is bounded like a catalogue file (16 MB) and runs
// under the client's transfer time-out and deadline. It must be a usable catalogue whose
// pictures are http(s) addresses or the program's own resources (":/…"): a download never
// names a file on this machine. The file is replaced whole or not at all.
class EmotionConfigUpdateService {
public:
    static constexpr qint64 kMaxBodyBytes = 16LL * 1024 * 1024;

    // The client stays with its owner, which keeps it alive as long as the service.
    explicit EmotionConfigUpdateService(HttpClient& client);

    // The absolute path of the written file. Throws EmotionConfigUpdateException.
    QCoro::Task<QString> updateFromRemote(QString targetPath, QUrl endpoint);

    // Checks downloaded catalogue text; throws EmotionConfigUpdateException.
    static void validateConfig(const QByteArray& body);

private:
    HttpClient& m_client;
};
