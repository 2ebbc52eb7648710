#include "widgets/common/tab_order.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QPushButton* button(const QString& name, QWidget* parent = nullptr)
{
    auto* made = new QPushButton(name, parent);
    made->setObjectName(name);
    return made;
}

QStringList names(const QList<QWidget*>& widgets)
{
    QStringList found;
    for (const QWidget* widget : widgets) {
        found.append(widget->objectName());
    }
    return found;
}

// The stops that Tab reaches from the first one, as many as given; like Tab, it passes over a
// widget that hands its focus to a proxy.
QStringList walk(QWidget* first, qsizetype count)
{
    QStringList found{first->objectName()};
    QWidget* current = first;
    while (found.size() < count) {
        do {
            current = current->nextInFocusChain();
        } while ((current->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || current->focusProxy());
        found.append(current->objectName());
    }
    return found;
}

} // namespace

class TestTabOrder final : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    // A window whose widgets were made in another order than the screen shows them: a row laid
    // out right part first, a box of two buttons placed by hand below it, a field behind a
    // proxy, a part without focus and a window of its own.
    void build()
    {
        m_window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(m_window.get());
        auto* row = new QWidget(m_window.get());
        row->setObjectName(u"row"_s);
        QPushButton* right = button(u"right"_s, row);
        QPushButton* left = button(u"left"_s, row);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->addWidget(left);
        rowLayout->addWidget(right);
        auto* placed = new QWidget(m_window.get());
        placed->setObjectName(u"placed"_s);
        placed->setFixedSize(200, 80);
        button(u"lower"_s, placed)->setGeometry(0, 40, 80, 30);
        button(u"upper-end"_s, placed)->setGeometry(100, 2, 80, 30);
        button(u"upper-start"_s, placed)->setGeometry(0, 0, 80, 36);
        auto* field = new QWidget(m_window.get());
        field->setObjectName(u"field"_s);
        field->setFocusPolicy(Qt::StrongFocus);
        auto* edit = new QLineEdit(field);
        edit->setObjectName(u"edit"_s);
        field->setFocusProxy(edit);
        auto* label = new QWidget(m_window.get());
        label->setObjectName(u"label"_s);
        auto* dialog = new QWidget(m_window.get(), Qt::Dialog);
        button(u"in-dialog"_s, dialog);
        column->addWidget(field);
        column->addWidget(row);
        column->addWidget(placed);
        column->addWidget(label);
    }

private Q_SLOTS:
    void cleanup() { m_window.reset(); }

    void stopsFollowTheScreen()
    {
        build();
        QCOMPARE(names(tabOrder::stopsOf(m_window.get())),
                 (QStringList{u"edit"_s, u"left"_s, u"right"_s, u"upper-start"_s, u"upper-end"_s,
                              u"lower"_s}));
    }

    void stopBeforeLooksBackAndUp()
    {
        build();
        QCOMPARE(tabOrder::stopBefore(m_window->findChild<QWidget*>(u"label"_s))->objectName(),
                 u"lower"_s);
        QCOMPARE(tabOrder::stopBefore(m_window->findChild<QWidget*>(u"left"_s))->objectName(),
                 u"edit"_s);
        QCOMPARE(tabOrder::stopBefore(m_window->findChild<QWidget*>(u"edit"_s)), nullptr);
    }

    void followScreenLinksTheChain()
    {
        build();
        tabOrder::followScreen(m_window.get());
        QCOMPARE(walk(m_window->findChild<QWidget*>(u"edit"_s), 6),
                 (QStringList{u"edit"_s, u"left"_s, u"right"_s, u"upper-start"_s, u"upper-end"_s,
                              u"lower"_s}));
    }
};

QTEST_MAIN(TestTabOrder)
#include "test_tab_order.moc"
