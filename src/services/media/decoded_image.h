#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>

#include <memory>

// One decoded picture, shared read-only by every view that shows it.
//
// `image` is the still picture (the first frame of an animation). A picture too large to keep
// whole is decoded scaled down; its device pixel ratio then says by how much, so that
// `logicalSize` (pixels divided by the ratio) stays the picture's real size. Animations also
// keep their encoded bytes, which a view hands to QMovie.
struct DecodedImage {
    QImage image;
    QSizeF logicalSize;
    QByteArray animationData;
    QByteArray animationFormat;

    bool isAnimated() const { return !animationData.isEmpty(); }
    // What keeping it in memory costs, in bytes.
    qint64 byteCost() const { return image.sizeInBytes() + animationData.size(); }
};

// Why a load gave no picture.
enum class ImageLoadFailure {
    None,
    // A source the load may not read: another scheme, or a local file without permission.
    NotAllowed,
    // No complete answer: connection, time-out, a body cut short.
    Network,
    // An answer other than 200.
    HttpStatus,
    // More bytes than a picture may have, or a declared size beyond the pixel limit.
    TooLarge,
    // The bytes are not a picture that can be read.
    Undecodable,
    // The loader went away first.
    Cancelled,
};

// The outcome of one load: a picture, or why there is none.
struct ImageLoadResult {
    std::shared_ptr<const DecodedImage> image;
    ImageLoadFailure failure = ImageLoadFailure::None;

    bool isBroken() const { return image == nullptr; }

    static ImageLoadResult broken(ImageLoadFailure failure) { return {nullptr, failure}; }
};
