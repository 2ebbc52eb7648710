#pragma once

#include <QSizeF>

#include <optional>

// The size a post picture reserves before its bytes arrive, from the size the post declares:
// none when a side is not a positive finite number; otherwise scaled down, keeping its shape,
// to at most kMaxLayoutSide on the longer side, and its shorter side raised to at least
// 1/kMaxLayoutAspect of the longer one, so that no declared size, however absurd, reserves a
// page-long strip or a hairline.
inline constexpr double kMaxLayoutSide = 16'384;
inline constexpr double kMaxLayoutAspect = 50;

std::optional<QSizeF> postImageLayoutSize(std::optional<QSizeF> declared);
