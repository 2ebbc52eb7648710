#pragma once

#include <QString>

// A post made of many pictures of the fake forum's picture routes, in the shapes that strain a
// reader: very tall (800 x 6000, 200 x 4000), very wide (4000 x 200) and everyday ones, every
// address distinct so that nothing is shared, and some with absurd declared sizes (100000 x 1,
// 1 x 100000, a height of 0, a negative side, sides beyond any number). `pictureHost` is the host
// of the routes (the demo passes its "{pic}" placeholder).
QString hostilePicturePostHtml(const QString& pictureHost, int pictureCount = 500);
