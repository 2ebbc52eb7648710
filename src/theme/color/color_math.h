#pragma once

#include <QColor>

// sRGB, CIE XYZ and L* conversions on opaque ARGB values.
namespace colorMath {

// One sRGB channel (0..255) to linear light (0..100).
double linearized(int channel);
// Linear light (0..100) to one sRGB channel, rounded and clamped to 0..255.
int delinearized(double linear);

QRgb argbFromXyz(double x, double y, double z);
void xyzFromArgb(QRgb argb, double& x, double& y, double& z);

// Relative luminance Y (0..100) and CIE L* (0..100).
double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(QRgb argb);
// The grey whose L* is lstar.
QRgb argbFromLstar(double lstar);

// WCAG contrast ratio of two colours, 1..21.
double contrastRatio(QRgb a, QRgb b);

} // namespace colorMath
