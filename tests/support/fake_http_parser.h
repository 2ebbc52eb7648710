#pragma once

#include "fake_http_request.h"

#include <QByteArray>

// Incremental HTTP/1.x request parser; feed bytes, take whole requests.
class FakeHttpParser {
public:
    enum class State { NeedMore, Ready, Failed };

    static constexpr qsizetype MaxHeadSize = 64 * 1024;
    static constexpr qsizetype MaxHeaderCount = 200;
    static constexpr qsizetype MaxBodySize = 32 * 1024 * 1024;

    // A larger limit for a test that sends large files.
    void setMaxBodySize(qsizetype bytes) { m_maxBodySize = bytes; }

    void feed(const QByteArray& bytes);
    // Parses as far as the buffered bytes allow.
    State parse();

    // Valid after Ready; the parser then starts over with the bytes left.
    FakeHttpRequest takeRequest();
    bool keepAlive() const { return m_keepAlive; }

    // Valid after Failed.
    int errorStatus() const { return m_errorStatus; }
    QByteArray errorMessage() const { return m_errorMessage; }

private:
    enum class Stage { Head, Body, ChunkSize, ChunkData, ChunkTrailer };

    State fail(int status, QByteArray message);
    State parseHead();
    State parseBody();
    State parseChunks();
    bool parseRequestLine(const QByteArray& line);
    bool resolveTarget();
    bool looksLikeHttp() const;
    qsizetype takeLine(QByteArray& line);

    QByteArray m_buffer;
    Stage m_stage = Stage::Head;
    State m_state = State::NeedMore;
    FakeHttpRequest m_request;
    qsizetype m_bodyRemaining = 0;
    qsizetype m_maxBodySize = MaxBodySize;
    bool m_keepAlive = true;
    int m_errorStatus = 0;
    QByteArray m_errorMessage;
};
