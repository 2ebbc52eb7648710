#pragma once

#include "theme/app_icons.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// The raised stadium both floating pills of the thread page stand on: the highest surface
// container colour at 96 %, a thin outline and a soft shadow. Enabled, it shows hover, a ripple
// from the press point, and activates on a click or on Space or Enter while focused; disabled,
// it takes no taps and subclasses draw their content dimmed.
//
// The shadow falls outside the pill's box, so a sibling right under the pill paints it from a
// pixmap made once per size and colour; the pill's geometry is its box alone, for taps and
// placement. The shadow follows the pill's geometry, visibility, parent and stacking.
class PagePillSurface : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 42;

    explicit PagePillSurface(QWidget* parent = nullptr);
    ~PagePillSurface() override;

    // The sibling that paints the shadow; none while the pill has no parent.
    QWidget* shadow() const;

protected:
    // A completed tap (or key press) on the enabled pill.
    virtual void activate() = 0;
    // Draws the content inside the pill's box, over the surface and its state layers.
    virtual void paintContent(QPainter& painter, const QRectF& box) = 0;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void startRipple(QPointF center);
    void syncShadow();

    QPointer<QWidget> m_shadow;
    QVariantAnimation* m_ripple = nullptr;
    QPointF m_rippleCenter;
    double m_rippleProgress = 0.0;
    bool m_hovered = false;
    bool m_down = false;
    bool m_keyboardFocus = false;
};

// The floating pill at the bottom of the thread page: a grid icon, the current page, " / " and
// the number of pages in bold figures of equal width (the pill keeps its width while the digits
// change); a tap asks for the page picker.
class PagePill final : public PagePillSurface {
    Q_OBJECT

public:
    PagePill(int page, int totalPages, QWidget* parent = nullptr);

    int page() const { return m_page; }
    int totalPages() const { return m_totalPages; }
    void setPages(int page, int totalPages);
    // "page / totalPages".
    QString label() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void tapped();

protected:
    void activate() override;
    void paintContent(QPainter& painter, const QRectF& box) override;

private:
    int m_page;
    int m_totalPages;
};

// The round pill beside the page pill (the thread page's refresh): 42 by 42 with the icon at
// its centre. Disabled, it dims its icon to 45 % and takes no taps.
class PagePillActionButton final : public PagePillSurface {
    Q_OBJECT

public:
    PagePillActionButton(appIcons::Glyph icon, const QString& tooltip, QWidget* parent = nullptr);

    appIcons::Glyph icon() const { return m_icon; }

    QSize sizeHint() const override { return {kHeight, kHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void pressed();

protected:
    void activate() override;
    void paintContent(QPainter& painter, const QRectF& box) override;

private:
    appIcons::Glyph m_icon;
};

namespace pagePill {

// Opens the page picker sheet over the window of `context`; a chosen page closes it and is
// handed to onJump (never called when the sheet is dismissed).
void showPageMenu(QWidget* context, int page, std::function<void(int page)> onJump, int totalPages);

} // namespace pagePill
