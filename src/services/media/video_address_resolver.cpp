/*
 * Finds the address a video link finally leads to and decides whether it may be played. resolve()
 * checks the address, sends a session-free request for a single byte, lets the client go through
 * the redirects, and checks the address it ended at by the same rule. The client is built in the
 * constructor with a local-network refusal ahead of the given client's interceptors. The answer is
 * playable with the final address, or refused or unreachable with an empty one.
 */
#include "services/media/video_address_resolver.h"

#include "network/app_http_client.h"
#include "network/local_network_address.h"
#include "network/local_network_refusal.h"

#include <QDebug>

namespace {

// Only the head of the answer is waited for.
constexpr int kResolveDeadlineMs = 20'000;

} // namespace

VideoAddressResolver::VideoAddressResolver(const AppHttpClient& client)
{
    std::vector<std::shared_ptr<RequestInterceptor>> interceptors{
        std::make_shared<LocalNetworkRefusal>()};
    interceptors.insert(interceptors.end(), client.interceptors().begin(),
                        client.interceptors().end());
    m_client = std::make_unique<AppHttpClient>(client.endpoints(), std::move(interceptors));
}

VideoAddressResolver::~VideoAddressResolver() = default;

bool VideoAddressResolver::isAllowedAddress(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !isLocalNetworkHost(address.host());
}

QCoro::Task<VideoAddressResolver::Resolution> VideoAddressResolver::resolve(QUrl address)
{
    if (!isAllowedAddress(address)) {
        co_return Resolution{Outcome::refused, {}};
    }
    HttpRequest request = HttpRequest::get(address);
    request.withSession = false;
    request.deadlineMs = kResolveDeadlineMs;
    // A server that ignores the range still sends only what arrives before the head is read.
    request.headers.set(QByteArrayLiteral("range"), QByteArrayLiteral("bytes=0-0"));
    HttpResponse response;
    try {
        auto sending = m_client->sendStreamed(
            std::move(request), [](const HttpResponse&) { return AppHttpClient::ChunkSink(); });
        // A refused hop is kept apart from a network failure: the first answers refused, the
        // second unreachable with a logged warning.
        response = co_await std::move(sending);
    } catch (const LocalNetworkRefusedException&) {
        co_return Resolution{Outcome::refused, {}};
    } catch (const HttpTransportException& error) {
        qWarning().noquote() << "Failed to resolve a video address:" << error.what();
        co_return Resolution{Outcome::unreachable, {}};
    }
    // A redirect that was not followed leads somewhere the engine must not go either.
    if (response.statusCode >= 300 && response.statusCode < 400) {
        co_return Resolution{Outcome::refused, {}};
    }
    if (!response.isSuccess()) {
        qWarning().noquote() << "Failed to resolve a video address: status" << response.statusCode;
        co_return Resolution{Outcome::unreachable, {}};
    }
    // Without a valid final address the original stands in. The check is repeated because
    // redirects may have changed scheme or host since the first one.
    const QUrl final = response.url.isValid() ? response.url : address;
    if (!isAllowedAddress(final)) {
        co_return Resolution{Outcome::refused, {}};
    }
    co_return Resolution{Outcome::playable, final};
}
