#pragma once

#include <QString>

// Where the build puts the web login helper, for the tests that open the login page.
inline QString webLoginHelperProgram()
{
    return QStringLiteral(PELORAND_WEB_LOGIN_HELPER);
}
