#pragma once

#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

class AppContext;

// Decides what address the inline player hands its media engine: the video's own, checked, and
// with the context's VideoAddressResolver the address its redirects end at, each hop checked
// (the engine would follow redirects on its own, unchecked). Says in Chinese why a video
// cannot start.
class VideoAddressViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    static inline const QString invalidAddressMessage = QStringLiteral("视频地址无效");
    static inline const QString loadFailedMessage = QStringLiteral("视频加载失败，请重试");

    struct Check {
        // For the engine; none when the video cannot start.
        std::optional<QUrl> address;
        // Why it cannot.
        QString message;
    };

    explicit VideoAddressViewModel(AppContext& context, QObject* parent = nullptr);

    // Only http and https addresses with a host outside the local network are played. Without
    // a resolver in the context such an address goes to the engine as it is.
    QCoro::Task<Check> check(QString address);

private:
    AppContext& m_context;
};
