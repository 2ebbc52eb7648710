#pragma once

#include <QString>
#include <QStringView>

// Character references the fast parser decodes itself: numeric ones for
// ordinary code points and a few common named ones with a semicolon.
class HtmlReferences final {
public:
    // Decodes the reference at in[at] == '&' into out and moves at past it;
    // a bare '&' is copied as is. False if only the full parser can tell what
    // it means, including legacy names without a semicolon, so text and
    // attribute values decode alike.
    static bool decode(QStringView in, qsizetype& at, QString& out);
};
