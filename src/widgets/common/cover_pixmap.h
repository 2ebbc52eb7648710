#pragma once

#include <QPixmap>

class QImage;
class QSize;

// The picture scaled to cover `target` (device pixels) and cut to its middle.
QPixmap coverPixmap(const QImage& image, const QSize& target);
