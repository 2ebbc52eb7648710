#pragma once

// The Material state layers: a control's content colour laid over its surface at a small opacity
// while the pointer hovers it, a larger one while it is pressed; disabled containers take the
// pressed share of the content colour.
namespace stateLayer {

inline constexpr double hoverOpacity = 0.08;
inline constexpr double pressOpacity = 0.12;
inline constexpr double disabledContainerOpacity = 0.12;

// The layer of a hovered control, pressed or not.
constexpr double opacity(bool pressed)
{
    return pressed ? pressOpacity : hoverOpacity;
}

// The layer of any control: none while neither hovered nor pressed.
constexpr double opacity(bool pressed, bool hovered)
{
    return pressed ? pressOpacity : hovered ? hoverOpacity : 0.0;
}

} // namespace stateLayer
