#pragma once

#include <QString>
#include <QStringView>

// Escaping for the HTML the program writes itself (posts it sends, previews it renders).
namespace htmlEscape {

// Appends text for between tags: '&', '<' and '>' become references.
void appendText(QString& out, QStringView text);
// Appends text for a quoted attribute value: also '"' and '\'' become references, so the
// value ends only where its own quote does.
void appendAttribute(QString& out, QStringView text);

QString text(QStringView text);
QString attribute(QStringView text);

} // namespace htmlEscape
