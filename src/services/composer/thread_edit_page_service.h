#pragma once

#include "models/composer/thread_edit_post_data.h"
#include "utils/user_facing_exception.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

class AppHttpClient;

// Loading or reading a thread's edit page failed; the message is shown as it is.
class ThreadEditPageException : public UserFacingException {
public:
    using UserFacingException::UserFacingException;
};

// Reads one of the user's threads as the forum's own editor does: the edit page's
// __NEXT_DATA__ script holds the post data. Every call loads the page again.
class ThreadEditPageService {
public:
    explicit ThreadEditPageService(AppHttpClient& client);

    // The edit page of the thread on the forum web site, under the board's topic 788.
    QUrl buildEditPageUri(const QString& tid) const;

    // Throws ThreadEditPageException; transport errors pass through. A tid that is not digits
    // is never requested.
    QCoro::Task<ThreadEditPostData> fetchEditPostData(QString tid);

    // The post data of an edit page's text; throws ThreadEditPageException when the page data
    // is missing or malformed. Bounded: the JSON's nesting depth is capped.
    static ThreadEditPostData readEditPage(const QString& html);

private:
    AppHttpClient& m_client;
};
