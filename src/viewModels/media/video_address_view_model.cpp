/*
 * Checks a video address before playback: the trimmed text must pass the resolver's static rule
 * before resolve() is called, then the context's resolver, if there is one, supplies the final
 * address. The result carries either an address with an empty message or a message without an
 * address.
 */
#include "viewModels/media/video_address_view_model.h"

#include "services/media/video_address_resolver.h"
#include "utils/app_context.h"

VideoAddressViewModel::VideoAddressViewModel(AppContext& context, QObject* parent)
    : ChangeNotifier(parent)
    , m_context(context)
{}

QCoro::Task<VideoAddressViewModel::Check> VideoAddressViewModel::check(QString address)
{
    // StrictMode makes malformed text an invalid QUrl instead of repairing it.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!VideoAddressResolver::isAllowedAddress(url)) {
        co_return Check{std::nullopt, invalidAddressMessage};
    }
    auto* resolver = m_context.tryRead<VideoAddressResolver>();
    if (!resolver) {
        co_return Check{url, QString()};
    }
    auto resolving = resolver->resolve(url);
    const VideoAddressResolver::Resolution resolution = co_await std::move(resolving);
    switch (resolution.outcome) {
    case VideoAddressResolver::Outcome::playable:
        co_return Check{resolution.address, QString()};
    case VideoAddressResolver::Outcome::refused:
        co_return Check{std::nullopt, invalidAddressMessage};
    case VideoAddressResolver::Outcome::unreachable:
        break;
    }
    co_return Check{std::nullopt, loadFailedMessage};
}
