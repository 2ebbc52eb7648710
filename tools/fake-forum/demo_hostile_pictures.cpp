/*
 * Builds the post on first call, then returns the same kept bytes.
 */
#include "demo_hostile_pictures.h"

#include "support/hostile_picture_post.h"

const char* demoHostilePicturesPostHtml()
{
    static const QByteArray html = hostilePicturePostHtml(QStringLiteral("{pic}")).toUtf8();
    return html.constData();
}
