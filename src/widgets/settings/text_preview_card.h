#pragma once

#include "theme/color/brightness.h"

#include <QWidget>

class QLabel;
struct AppThemeInput;

// The text preview of the font scales: a rounded card in a theme of its own, built from the
// current settings and brightness, so its texts show the chosen scales while the rest of the
// window keeps its theme. Its object name is the three scales with two decimals joined by "-"
// (content, title, meta). Children: "settings-preview-tag", "-title", "-body", "-meta" and the
// three scale chips "settings-preview-chip-content", "-title", "-meta".
class TextPreviewCard final : public QWidget {
    Q_OBJECT

public:
    explicit TextPreviewCard(QWidget* parent = nullptr);

    // Builds the card's theme from these values; the same values change nothing.
    void setInput(const AppThemeInput& input, Brightness brightness);

    static QString viewKey(double content, double title, double meta);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QLabel* m_tag;
    QLabel* m_title;
    QLabel* m_body;
    QLabel* m_meta;
    QLabel* m_chips[3];
    double m_scales[3] = {0, 0, 0};
    quint32 m_seed = 0;
    Brightness m_brightness = Brightness::light;
    bool m_hasInput = false;
};
