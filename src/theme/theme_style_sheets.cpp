#include "theme/theme_style_sheets.h"

#include "theme/theme_restyler.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

namespace {

// On widgets whose sheet this class wrote: the sheet it wrote.
constexpr char kThemeSheet[] = "_pelorand_theme_sheet";
// On the widget that carries the whole sheet for a child with a sheet of its own.
constexpr char kWholeSheet[] = "_pelorand_theme_whole_sheet";
// On widgets that take no sheet of their own.
constexpr char kLeftOut[] = "_pelorand_theme_sheet_left_out";

// The class a selector starts with, as QObject::inherits knows it.
QByteArray typeOf(const QString& selector)
{
    static const QRegularExpression type(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)"));
    const QRegularExpressionMatch match = type.match(selector);
    if (!match.hasMatch()) {
        return {};
    }
    const QString name = match.captured(1);
    // Tool tips are labels of their own class.
    return name == QLatin1String("QToolTip") ? QByteArrayLiteral("QTipLabel") : name.toLatin1();
}

// A sheet that someone else gave the widget.
bool hasForeignSheet(const QWidget* widget)
{
    const QString sheet = widget->styleSheet();
    return !sheet.isEmpty() && sheet != widget->property(kThemeSheet).toString();
}

} // namespace

ThemeStyleSheets::ThemeStyleSheets(QObject* parent)
    : QObject(parent)
{}

ThemeStyleSheets& ThemeStyleSheets::of(QApplication& app)
{
    if (auto* found = app.findChild<ThemeStyleSheets*>(QString(), Qt::FindDirectChildrenOnly)) {
        return *found;
    }
    return *new ThemeStyleSheets(&app);
}

void ThemeStyleSheets::notePolished(QWidget* widget)
{
    QCoreApplication* app = QCoreApplication::instance();
    auto* self =
        app ? app->findChild<ThemeStyleSheets*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!self || !self->m_own || !widget || widget->property(kLeftOut).toBool()) {
        return;
    }
    const QString& sheet = self->selectionFor(widget).sheet;
    if (sheet.isEmpty() || widget->styleSheet() == sheet) {
        return;
    }
    // Its sheet comes once the style is done with it, before it is first painted.
    if (!widget->isVisible()) {
        if (auto* application = qobject_cast<QApplication*>(app)) {
            ThemeRestyler::of(*application).deferUntilShown(widget, {.sheet = true});
        }
        return;
    }
    QMetaObject::invokeMethod(
        self,
        [self, guard = QPointer<QWidget>(widget)] {
            if (guard) {
                self->restyleOne(guard);
            }
        },
        Qt::QueuedConnection);
}

void ThemeStyleSheets::leaveOut(QWidget* widget)
{
    widget->setProperty(kLeftOut, true);
}

std::vector<ThemeStyleSheets::Rule> ThemeStyleSheets::split(const QString& sheet)
{
    std::vector<Rule> rules;
    for (const QString& chunk : sheet.split(QLatin1Char('}'), Qt::SkipEmptyParts)) {
        const qsizetype open = chunk.indexOf(QLatin1Char('{'));
        if (open < 0) {
            continue;
        }
        Rule rule;
        rule.text = chunk.trimmed() + QLatin1Char('}');
        for (const QString& selector : chunk.left(open).split(QLatin1Char(','))) {
            if (const QByteArray type = typeOf(selector); !type.isEmpty()) {
                rule.types.append(type);
            }
        }
        rules.push_back(std::move(rule));
    }
    return rules;
}

bool ThemeStyleSheets::update(const QString& sheet)
{
    auto* app = qobject_cast<QApplication*>(parent());
    if (!app || sheet == m_sheet) {
        return false;
    }
    if (m_sheet.isEmpty()) {
        m_sheet = sheet;
        m_rules = split(sheet);
        app->setStyleSheet(sheet);
        return false;
    }
    std::vector<Rule> rules = split(sheet);
    const std::vector<Rule> applied = split(app->styleSheet());
    const bool sameShape = rules.size() == applied.size() && rules.size() == m_rules.size();
    for (size_t i = 0; i < rules.size(); ++i) {
        // Once a rule's values have differed, widgets it selects keep sheets of their own.
        rules[i].themed = !sameShape || rules[i].text != applied[i].text || m_rules[i].themed;
    }
    m_sheet = sheet;
    m_rules = std::move(rules);
    m_selections.clear();
    m_own = true;
    return true;
}

void ThemeStyleSheets::restyle(const QWidgetList& widgets, bool coloursChanged)
{
    if (!m_own) {
        return;
    }
    for (QWidget* widget : coloursChanged ? widgets : QWidgetList()) {
        // The style sheet keeps each widget's palette as it was when the widget was polished;
        // without restyling it, the widget takes the new palette only when told. A palette
        // nobody gave the widget follows the application's again; one that someone gave it
        // keeps its own colours and takes the others anew.
        widget->setPalette(widget->testAttribute(Qt::WA_SetPalette) ? widget->palette()
                                                                    : QPalette());
    }
    for (QWidget* widget : widgets) {
        restyleOne(widget);
    }
}

const ThemeStyleSheets::Selection& ThemeStyleSheets::selectionFor(const QWidget* widget)
{
    const QMetaObject* type = widget->metaObject();
    if (const auto found = m_selections.constFind(type); found != m_selections.cend()) {
        return *found;
    }
    Selection selection;
    bool themed = false;
    QStringList texts;
    for (const Rule& rule : m_rules) {
        const bool selects =
            std::any_of(rule.types.cbegin(), rule.types.cend(), [widget](const QByteArray& name) {
                return widget->inherits(name.constData());
            });
        if (selects) {
            texts.append(rule.text);
            themed = themed || rule.themed;
        }
    }
    if (themed) {
        selection.sheet = texts.join(QLatin1Char('\n'));
    }
    return *m_selections.insert(type, selection);
}

void ThemeStyleSheets::restyleOne(QWidget* widget)
{
    if (widget->property(kWholeSheet).toBool()) {
        setSheet(widget, m_sheet);
        return;
    }
    const QString& sheet = selectionFor(widget).sheet;
    if (sheet.isEmpty() || widget->property(kLeftOut).toBool()) {
        return;
    }
    if (!hasForeignSheet(widget)) {
        setSheet(widget, sheet);
        return;
    }
    // Its own sheet stays; the nearest ancestor free to take one carries the whole sheet.
    QWidget* host = widget->parentWidget();
    while (host && hasForeignSheet(host)) {
        host = host->parentWidget();
    }
    if (host) {
        host->setProperty(kWholeSheet, true);
        setSheet(host, m_sheet);
    }
}

void ThemeStyleSheets::setSheet(QWidget* widget, const QString& sheet)
{
    if (widget->styleSheet() != sheet) {
        widget->setProperty(kThemeSheet, sheet);
        widget->setStyleSheet(sheet);
    }
}
