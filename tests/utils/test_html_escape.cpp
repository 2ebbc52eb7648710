/*
 * Checks the two escaping contexts side by side. Text content needs only &, < and > replaced,
 * while an attribute value needs both kinds of quotes replaced as well.
 */
#include "utils/html/html_escape.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestHtmlEscape final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void escapes_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("attribute");
        QTest::newRow("plain") << u"雨夜 show"_s << u"雨夜 show"_s << u"雨夜 show"_s;
        // A reference already in the text is escaped again: the text is shown as typed.
        QTest::newRow("everything")
            << u"&amp;<>\"'"_s << u"&amp;amp;&lt;&gt;\"'"_s << u"&amp;amp;&lt;&gt;&quot;&#39;"_s;
        // The quotes would end an attribute value, so they change only in the last column; as text
        // they are harmless and stay.
        QTest::newRow("attribute break-out")
            << u"x\" onerror='y'"_s << u"x\" onerror='y'"_s << u"x&quot; onerror=&#39;y&#39;"_s;
        QTest::newRow("empty") << QString() << QString() << QString();
    }

    void escapes()
    {
        QFETCH(QString, in);
        QFETCH(QString, text);
        QFETCH(QString, attribute);
        QCOMPARE(htmlEscape::text(in), text);
        QCOMPARE(htmlEscape::attribute(in), attribute);
        // Starts from a string that is not empty, to show that the escaped value is added and the
        // earlier content kept.
        QString appended = u"<p>"_s;
        htmlEscape::appendAttribute(appended, in);
        QCOMPARE(appended, u"<p>"_s + attribute);
    }
};

QTEST_GUILESS_MAIN(TestHtmlEscape)
#include "test_html_escape.moc"
