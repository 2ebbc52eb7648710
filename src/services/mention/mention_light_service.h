#pragma once

#include "models/mention/mention_light.h"
#include "services/mention/mention_service.h"

// Lights on the user's replies: "getLightRemindList" with "plat" = "2".
class MentionLightService final : public MentionService<MentionLight> {
public:
    explicit MentionLightService(AppHttpClient& client)
        : MentionService(QStringLiteral("getLightRemindList"), &MentionLight::fromJson,
                         {{QStringLiteral("plat"), QStringLiteral("2")}}, client)
    {}
};
