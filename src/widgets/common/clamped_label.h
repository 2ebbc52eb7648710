#pragma once

#include "theme/color/color_scheme.h"
#include "theme/text_theme.h"

#include <QLabel>
#include <QStringList>

#include <optional>

// The text wrapped at width in the font onto at most maxLines lines; the last line ends with an
// ellipsis when the text does not fit. Reads the text as far as the lines reach, so cut a long
// text from elsewhere first (text::singleLine).
QStringList clampTextLines(const QString& text, const QFont& font, int width, int maxLines);

// Plain text in a theme type role and colour, wrapped onto at most maxLines lines; the last
// line ends with an ellipsis when the text does not fit. One line gives an elided label. Lines
// follow the label's horizontal alignment.
class ClampedLabel final : public QLabel {
    Q_OBJECT

public:
    ClampedLabel(TextRole role, QColor ColorScheme::*color, int maxLines,
                 QWidget* parent = nullptr);

    void setWeight(QFont::Weight weight);
    void setColorRole(QColor ColorScheme::*color);
    void setDisplayText(const QString& text);

    // Lines as painted at the given width, the last one elided when needed.
    QStringList visibleLines(int width) const;

    bool hasHeightForWidth() const override { return m_maxLines != 1; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont textFont() const;
    void invalidate();

    TextRole m_role;
    QColor ColorScheme::*m_color;
    int m_maxLines;
    std::optional<QFont::Weight> m_weight;
    mutable std::optional<QFont> m_font;
    mutable int m_cachedWidth = -1;
    mutable QStringList m_cachedLines;
};
