/*
 * Stops a request to a local host by throwing from the hook.
 */
#include "network/local_network_refusal.h"

#include "network/local_network_address.h"

QCoro::Task<> LocalNetworkRefusal::onRequest(HttpRequest& request)
{
    if (isLocalNetworkHost(request.url.host())) {
        throw LocalNetworkRefusedException();
    }
    co_return;
}
