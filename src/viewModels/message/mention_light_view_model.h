#pragma once

#include "models/mention/mention_light.h"
#include "viewModels/message/mention_view_model.h"

// The light feed of the messages page.
class MentionLightViewModel final : public MentionViewModel<MentionLight> {
public:
    using MentionViewModel::MentionViewModel;
};
