#pragma once

#include <QString>

// Where the build puts the web login module, for the tests that open the login page.
inline QString webLoginModuleDirectory()
{
    return QStringLiteral(PELORAND_WEB_LOGIN_MODULE_DIR);
}
