#pragma once

#include "models/post/post_block_builder.h"
#include "models/post/post_html_preparation.h"

#include <QString>

class QThread;

// A post body read and built, ready for its views: the HTML parsed (cut to the builder's limit),
// prepared (reserved attributes dropped, escaped dice restored, images numbered for the gallery)
// and turned into blocks.
//
// None of it needs the UI thread: a long post is built on a worker and its documents handed to
// the thread of the views (moveDocumentsToThread) before the worker lets go of them.
struct BuiltPost {
    PreparedImageGallery gallery;
    PostBlockBuildResult result;

    static BuiltPost build(const PostBlockBuilder& builder, const QString& html,
                           const QString& heroTagNamespace, bool allowLocalSources);

    // Gives every text document, those inside details too, to the thread. Called on the
    // thread that built them.
    void moveDocumentsToThread(QThread* thread);
};
