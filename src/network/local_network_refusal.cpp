#include "network/local_network_refusal.h"

#include "network/http_response.h"
#include "network/local_network_address.h"

QCoro::Task<> LocalNetworkRefusal::onRequest(HttpRequest& request)
{
    if (isLocalNetworkHost(request.url.host())) {
        throw HttpTransportException(QStringLiteral("Refused a request into the local network."));
    }
    co_return;
}
