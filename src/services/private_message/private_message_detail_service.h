#pragma once

class AppHttpClient;

// Holds the forum client; its calls arrive with the feature that uses them.
class PrivateMessageDetailService {
public:
    explicit PrivateMessageDetailService(AppHttpClient& client)
        : m_client(client)
    {}

protected:
    AppHttpClient& m_client;
};
