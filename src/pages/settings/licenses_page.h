#pragma once

#include "widgets/common/page_scaffold.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QListWidget;
class QPlainTextEdit;

// The licences of the components the program ships, shown over the about page: titled with
// the application's name and its version text, a list of the components whose licence text the
// program carries, the selected one's text, and Qt's own about box. A component whose text is
// missing from the carried files is left out.
class LicensesPage final : public PageScaffold {
    Q_OBJECT

public:
    struct Component {
        QString id;
        QString name;
    };

    // Every component the program ships, in the order shown; the text of each is
    // "<directory>/<id>.txt".
    static const QList<Component>& components();
    // Where the program carries the texts.
    static QString bundledDirectory();
    // Licence texts larger than this are cut (the carried ones are far smaller).
    static constexpr qint64 kMaxTextBytes = 2 * 1024 * 1024;

    LicensesPage(const QString& appName, const std::optional<QString>& version,
                 const QString& directory, QWidget* parent = nullptr);

    // The components listed, by id.
    QStringList listedIds() const { return m_ids; }
    QListWidget* list() const { return m_list; }
    QPlainTextEdit* text() const { return m_text; }

private:
    void showComponent(int row);
    void showQtAbout();

    QString m_directory;
    QStringList m_ids;
    QListWidget* m_list;
    QPlainTextEdit* m_text;
};
