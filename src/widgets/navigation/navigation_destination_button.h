#pragma once

#include "theme/app_icons.h"

#include <QAbstractButton>
#include <QPointer>

// One destination of the navigation rail or bar: an icon in a pill-shaped indicator with its
// label below. The icon widgets are shown one at a time, the selected one when checked.
class NavigationDestinationButton final : public QAbstractButton {
    Q_OBJECT

public:
    enum class Placement { rail, bar };

    NavigationDestinationButton(Placement placement, const QString& label, QWidget* icon,
                                QWidget* selectedIcon, QWidget* parent = nullptr);

    QWidget* icon() const { return m_icon; }
    QWidget* selectedIcon() const { return m_selectedIcon; }
    QRectF indicatorRect() const;

    QSize sizeHint() const override;

    // The tooltip of the part of the shown icon under the point (a badge on it), if it has one.
    QString toolTipAt(const QPoint& position) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void placeIcons();
    QRectF labelRect() const;

    Placement m_placement;
    QPointer<QWidget> m_icon;
    QPointer<QWidget> m_selectedIcon;
    bool m_hovered = false;
};

// A glyph drawn in the colour of a destination's icon.
class NavigationGlyphIcon final : public QWidget {
    Q_OBJECT

public:
    NavigationGlyphIcon(appIcons::Glyph glyph, bool selected, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    appIcons::Glyph m_glyph;
    bool m_selected;
};
