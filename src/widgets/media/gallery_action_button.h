#pragma once

#include "theme/app_icons.h"
#include "widgets/common/hover_button.h"

// A round button over pictures: a white icon on translucent black, fainter when disabled. Its
// label is its tooltip and its accessible name.
class GalleryActionButton final : public HoverButton {
    Q_OBJECT

public:
    GalleryActionButton(const QString& label, appIcons::Glyph glyph, QWidget* parent = nullptr);

    QString label() const { return toolTip(); }
    appIcons::Glyph glyph() const { return m_glyph; }
    void setLabel(const QString& label);
    void setGlyph(appIcons::Glyph glyph);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    appIcons::Glyph m_glyph;
};
