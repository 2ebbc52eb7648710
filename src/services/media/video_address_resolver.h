#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>

#include <memory>

class AppHttpClient;

// Finds where a video address leads before a media engine opens it: the engine follows
// redirects on its own, past every check the program makes, so the address is asked for here
// first and the engine gets the address of the answer.
//
// The request goes through the program's client without the session, follows at most
// AppHttpClient::maxRedirects redirects and refuses every hop, the first included, into the
// local network (see isLocalNetworkHost) before it is sent. Only the head of the answer is read.
class VideoAddressResolver {
public:
    enum class Outcome {
        // The address of the answer, for the engine.
        playable,
        // Not a web address, or one that leads into the local network or nowhere usable.
        refused,
        // No usable answer: the network failed or the server answered with an error.
        unreachable,
    };
    struct Resolution {
        Outcome outcome = Outcome::refused;
        QUrl address;
    };

    // Requests go out with the client's endpoints and interceptors, after a refusal of hops
    // into the local network.
    explicit VideoAddressResolver(const AppHttpClient& client);
    virtual ~VideoAddressResolver();

    virtual QCoro::Task<Resolution> resolve(QUrl address);

    // http or https with a host outside the local network.
    static bool isAllowedAddress(const QUrl& address);

private:
    std::unique_ptr<AppHttpClient> m_client;
};
