/*
 * Produces the Qt style sheet of the program from a theme. The colours and font sizes are first
 * turned into strings keyed by placeholder name; the template is then copied in one pass, with
 * each placeholder swapped for its string. The result is a snapshot, so a change of theme needs a
 * new call. Selectors such as [variant="filled"] and [embedded="true"] test properties set on the
 * widgets. Qt evaluates them when it polishes a widget, so one that changes such a property later
 * has to be polished again.
 */
#include "theme/app_style_sheet.h"

#include "theme/app_palette.h"
#include "theme/app_theme.h"
#include "theme/state_layer.h"

#include <QHash>
#include <QRegularExpression>

namespace {

QString css(const QColor& color)
{
    // The short form has no room for alpha, so only a fully opaque colour may use it; a
    // translucent one would turn solid.
    if (color.alpha() == 255) {
        return color.name(QColor::HexRgb);
    }
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Converts at 96 pixels to 72 points: 16 pixels become "12.00pt" and 14 become "10.50pt". The text
// has the theme's pixel size where the screen has 96 logical dots per inch. QString::number writes
// a dot in every locale, which the parser needs.
QString points(double pixels)
{
    return QString::number(pixels * 72.0 / 96.0, 'f', 2) + QStringLiteral("pt");
}

// Each rule is written with @name placeholders filled from one table.
const char* const kTemplate = R"css(
QToolTip {
    background-color: @inverseSurface; color: @onInverseSurface;
    border: none; border-radius: 4px; padding: 4px 8px; font-size: @bodySmall;
}
QDialog { background-color: @surfaceContainerHigh; color: @onSurface; }
QDialog[overlay="true"] { background: transparent; }

QPushButton, QToolButton[variant] {
    min-height: 40px; padding: 0 24px; border-radius: 20px; border: none;
    font-size: @labelLarge; font-weight: 500;
    background-color: @secondaryContainer; color: @onSecondaryContainer;
}
QPushButton:hover, QToolButton[variant]:hover { background-color: @tonalHover; }
QPushButton:pressed, QToolButton[variant]:pressed { background-color: @tonalPressed; }
QPushButton[variant="filled"], QToolButton[variant="filled"] {
    background-color: @primary; color: @onPrimary;
}
QPushButton[variant="filled"]:hover, QToolButton[variant="filled"]:hover { background-color: @filledHover; }
QPushButton[variant="filled"]:pressed, QToolButton[variant="filled"]:pressed { background-color: @filledPressed; }
QPushButton[variant="outlined"], QToolButton[variant="outlined"] {
    background-color: transparent; color: @primary; border: 1px solid @outline;
}
QPushButton[variant="text"], QToolButton[variant="text"] {
    background-color: transparent; color: @primary; padding: 0 12px;
}
QPushButton[variant="outlined"]:hover, QPushButton[variant="text"]:hover,
QToolButton[variant="outlined"]:hover, QToolButton[variant="text"]:hover { background-color: @primaryHover; }
QPushButton[variant="outlined"]:pressed, QPushButton[variant="text"]:pressed,
QToolButton[variant="outlined"]:pressed, QToolButton[variant="text"]:pressed { background-color: @primaryPressed; }
QPushButton[variant="errorOutlined"], QToolButton[variant="errorOutlined"] {
    background-color: @errorContainer20; color: @error; border: 1px solid @error28;
}
QPushButton[variant="errorOutlined"]:hover, QToolButton[variant="errorOutlined"]:hover { background-color: @errorHover; }
QPushButton[variant="errorOutlined"]:pressed, QToolButton[variant="errorOutlined"]:pressed { background-color: @errorPressed; }
QPushButton:disabled, QToolButton[variant]:disabled {
    background-color: @disabledContainer; color: @disabledContent; border-color: @disabledContainer;
}
QPushButton[variant="text"]:disabled, QToolButton[variant="text"]:disabled { background-color: transparent; }

QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox {
    background-color: transparent; color: @onSurface; font-size: @bodyLarge;
    border: 1px solid @outline; border-radius: 4px; padding: 7px 11px;
    selection-background-color: @primary; selection-color: @onPrimary;
}
QLineEdit:hover, QTextEdit:hover, QPlainTextEdit:hover, QSpinBox:hover, QDoubleSpinBox:hover {
    border-color: @onSurface;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus {
    border: 2px solid @primary; padding: 6px 10px;
}
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled {
    color: @disabledContent; border-color: @disabledContainer;
}
QLineEdit[embedded="true"], QLineEdit[embedded="true"]:hover, QLineEdit[embedded="true"]:focus,
QPlainTextEdit[embedded="true"], QPlainTextEdit[embedded="true"]:hover,
QPlainTextEdit[embedded="true"]:focus, QPlainTextEdit[embedded="true"]:disabled,
QTextEdit[embedded="true"], QTextEdit[embedded="true"]:hover, QTextEdit[embedded="true"]:focus {
    border: none; padding: 0; background-color: transparent;
}

QCheckBox, QRadioButton { color: @onSurface; spacing: 12px; font-size: @bodyMedium; }
QCheckBox:disabled, QRadioButton:disabled { color: @disabledContent; }

QSlider:horizontal { min-height: 24px; }
QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: @secondaryContainer; }
QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: @primary; }
QSlider::handle:horizontal {
    width: 20px; height: 20px; margin: -8px 0; border-radius: 10px; background: @primary;
}
QSlider::handle:horizontal:hover { background: @filledHover; }
QSlider::sub-page:horizontal:disabled, QSlider::handle:horizontal:disabled { background: @disabledContent; }
QSlider:vertical { min-width: 24px; }
QSlider::groove:vertical { width: 4px; border-radius: 2px; background: @secondaryContainer; }
QSlider::add-page:vertical { width: 4px; border-radius: 2px; background: @primary; }
QSlider::handle:vertical {
    width: 20px; height: 20px; margin: 0 -8px; border-radius: 10px; background: @primary;
}

QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle:vertical { background: @scrollHandle; min-height: 32px; border-radius: 3px; margin: 2px; }
QScrollBar::handle:horizontal { background: @scrollHandle; min-width: 32px; border-radius: 3px; margin: 2px; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background: @scrollHandleHover; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QAbstractScrollArea::corner { background: transparent; }

QMenu {
    background-color: @surfaceContainer; color: @onSurface; font-size: @labelLarge;
    border: 1px solid @outlineVariant; border-radius: 4px; padding: 8px 0;
}
QMenu::item { padding: 8px 24px 8px 12px; background: transparent; }
QMenu::item:selected { background-color: @menuHover; }
QMenu::item:disabled { color: @disabledContent; }
QMenu::separator { height: 1px; background: @outlineVariant; margin: 8px 0; }

QTabWidget::pane { border: none; border-top: 1px solid @surfaceVariant; }
QTabBar { qproperty-drawBase: 0; }
QTabBar::tab {
    background: transparent; color: @onSurfaceVariant; font-size: @titleSmall; font-weight: 500;
    padding: 12px 16px; border: none; border-bottom: 3px solid transparent;
}
QTabBar::tab:hover { background-color: @surfaceHover; }
QTabBar::tab:selected { color: @primary; border-bottom: 3px solid @primary; }
QTabBar::tab:disabled { color: @disabledContent; }
)css";

} // namespace

// Some numbers in the template depend on each other. A focused field swaps a 1px border for a 2px
// one and takes 1px off the padding (1 + 7 = 2 + 6 and 1 + 11 = 2 + 10), so its text does not
// move. Unselected tabs keep a transparent 3px border to match the height of the selected one. The
// slider handle's -8px margin lets it stand out of the groove on both sides: 4 + 8 + 8 = 20.
// Change such values together.
QString buildAppStyleSheet(const AppTheme& theme)
{
    const ColorScheme& s = theme.colorScheme;
    const TextTheme& t = theme.textTheme;
    // Each placeholder in the template needs an entry here. Hover and pressed colours come in two
    // kinds, because a background in a rule replaces the normal one instead of lying over it.
    // Where the control has a solid fill, blendOver works out the mixed colour; where it is
    // transparent, withAlpha gives a tint that lets the parent show through.
    QHash<QString, QString> values{
        {QStringLiteral("inverseSurface"), css(s.inverseSurface)},
        {QStringLiteral("onInverseSurface"), css(s.onInverseSurface)},
        {QStringLiteral("surfaceContainerHigh"), css(s.surfaceContainerHigh)},
        {QStringLiteral("surfaceContainer"), css(s.surfaceContainer)},
        {QStringLiteral("surfaceVariant"), css(s.surfaceVariant)},
        {QStringLiteral("onSurface"), css(s.onSurface)},
        {QStringLiteral("onSurfaceVariant"), css(s.onSurfaceVariant)},
        {QStringLiteral("secondaryContainer"), css(s.secondaryContainer)},
        {QStringLiteral("onSecondaryContainer"), css(s.onSecondaryContainer)},
        {QStringLiteral("tonalHover"),
         css(blendOver(s.secondaryContainer, s.onSecondaryContainer, stateLayer::hoverOpacity))},
        {QStringLiteral("tonalPressed"),
         css(blendOver(s.secondaryContainer, s.onSecondaryContainer, stateLayer::pressOpacity))},
        {QStringLiteral("primary"), css(s.primary)},
        {QStringLiteral("onPrimary"), css(s.onPrimary)},
        {QStringLiteral("filledHover"),
         css(blendOver(s.primary, s.onPrimary, stateLayer::hoverOpacity))},
        {QStringLiteral("filledPressed"),
         css(blendOver(s.primary, s.onPrimary, stateLayer::pressOpacity))},
        {QStringLiteral("primaryHover"), css(withAlpha(s.primary, stateLayer::hoverOpacity))},
        {QStringLiteral("primaryPressed"), css(withAlpha(s.primary, stateLayer::pressOpacity))},
        {QStringLiteral("outline"), css(s.outline)},
        {QStringLiteral("outlineVariant"), css(s.outlineVariant)},
        {QStringLiteral("error"), css(s.error)},
        {QStringLiteral("errorContainer20"), css(withAlpha(s.errorContainer, 0.20))},
        {QStringLiteral("error28"), css(withAlpha(s.error, 0.28))},
        {QStringLiteral("errorHover"), css(withAlpha(s.error, 0.10))},
        {QStringLiteral("errorPressed"), css(withAlpha(s.error, 0.14))},
        {QStringLiteral("disabledContainer"),
         css(withAlpha(s.onSurface, stateLayer::disabledContainerOpacity))},
        {QStringLiteral("disabledContent"), css(withAlpha(s.onSurface, 0.38))},
        {QStringLiteral("scrollHandle"), css(withAlpha(s.onSurface, 0.26))},
        {QStringLiteral("scrollHandleHover"), css(withAlpha(s.onSurface, 0.45))},
        {QStringLiteral("menuHover"),
         css(blendOver(s.surfaceContainer, s.onSurface, stateLayer::hoverOpacity))},
        {QStringLiteral("surfaceHover"), css(withAlpha(s.onSurface, stateLayer::hoverOpacity))},
        {QStringLiteral("bodySmall"), points(t.style(TextRole::bodySmall).fontSize)},
        {QStringLiteral("bodyMedium"), points(t.style(TextRole::bodyMedium).fontSize)},
        {QStringLiteral("bodyLarge"), points(t.style(TextRole::bodyLarge).fontSize)},
        {QStringLiteral("labelLarge"), points(t.style(TextRole::labelLarge).fontSize)},
        {QStringLiteral("titleSmall"), points(t.style(TextRole::titleSmall).fontSize)},
    };

    // Matches the longest run of letters and digits, so @primaryHover is read as one name and not
    // as @primary followed by "Hover", which replacing the names one after another could do. A
    // name ends at the first other character, such as a semicolon. Being static, the expression is
    // built once and shared by later calls.
    static const QRegularExpression placeholder(QStringLiteral("@([A-Za-z0-9]+)"));
    const QString source = QString::fromLatin1(kTemplate);
    QString result;
    // The extra 1024 characters only spare reallocations; the string still grows if the values
    // need more.
    result.reserve(source.size() + 1024);
    // Marks the end of the part of the source already copied. In "color: @onSurface;" the match
    // runs from 7 to 17: the 7 characters before it are copied, the value is added, and the mark
    // moves to 17, so the next copy begins at the semicolon.
    qsizetype last = 0;
    for (auto it = placeholder.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(source).mid(last, match.capturedStart() - last);
        const auto found = values.constFind(match.captured(1));
        // Stops a debug build when a name is missing from the table, for example after a typing
        // error in the template. With assertions off, the placeholder is replaced by nothing,
        // which leaves its declaration without that value.
        Q_ASSERT_X(found != values.cend(), "buildAppStyleSheet", "unknown placeholder");
        result += found != values.cend() ? *found : QString();
        last = match.capturedEnd();
    }
    // Copies what follows the last placeholder, including the closing braces; without it the sheet
    // would end in the middle of a rule.
    result += QStringView(source).mid(last);
    return result;
}
