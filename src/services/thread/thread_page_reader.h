#pragma once

#include "models/thread/thread_detail.h"

#include <QString>

#include <stdexcept>

// The page data of a thread page lacks a part or has one of the wrong kind.
class ThreadPageFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a thread's web page: the JSON in its __NEXT_DATA__ script becomes a ThreadDetail.
class ThreadPageReader {
public:
    // With rememberedMain given and a page after the first, that main post is used instead of
    // the page's own. Throws Json::parse_error when the script's text is not JSON (or nested
    // too deep); every other error means the page data is malformed (ThreadPageFormatException,
    // also for an empty script, or the record readers' std::invalid_argument and
    // std::out_of_range).
    static ThreadDetail read(const QString& html, int page,
                             const ThreadMain* rememberedMain = nullptr);

    // The text of the element with the id __NEXT_DATA__; throws ThreadPageFormatException
    // when the page has none.
    static QString nextDataText(const QString& html);
};
