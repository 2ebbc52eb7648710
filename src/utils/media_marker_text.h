#pragma once

#include <QString>
#include <QStringView>

// The forum writes a picture or video of a reply into its plain text as a marker ("[图片]",
// "[多图]" or "[视频]") followed by the medium's address, whose query holds "/quality". These
// two rules cut that address off. Each is written as one forward scan that gives exactly what
// the regular expression in its comment gives when every match is replaced by the first group,
// where "." is any character but a line break (LF, CR, U+2028, U+2029) and "$" the end of the
// text. The expressions backtrack badly on long lines of markers; the scans are linear.
namespace mediaMarkerText {

// (\[(?:图片|多图|视频)\]).*?/quality.*$
// The first marker on the text's last line that "/quality" follows keeps itself; the rest of
// the text goes.
QString keepMarkerOnly(QStringView text);

// (\[(?:图片|多图|视频)\][^/]*).*?/quality.*$
// As above, but the marker also keeps the text after it up to the first slash (which may lie on
// a later line); the match needs that slash on the text's last line and "/quality" from it on.
QString keepMarkerToFirstSlash(QStringView text);

// The two expressions in QRegularExpression syntax, for the checks that hold the scans to them.
QString keepMarkerOnlyPattern();
QString keepMarkerToFirstSlashPattern();

} // namespace mediaMarkerText
