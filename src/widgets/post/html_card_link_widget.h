#pragma once

#include "models/composer/pelorand_card_link_embed_data.h"

#include <QWidget>

// A link shown as a full-width card: a square tile with a link icon, the title in bold over
// the address, both on one line cut with an ellipsis, and an open-in-new icon at the end. The
// whole card is one tap target.
class HtmlCardLinkWidget final : public QWidget {
    Q_OBJECT

public:
    explicit HtmlCardLinkWidget(PelorandCardLinkEmbedData data, QWidget* parent = nullptr);

    const PelorandCardLinkEmbedData& data() const { return m_data; }
    // The normalised title (the address when the title is blank) and the trimmed address.
    QString titleText() const;
    QString addressText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    PelorandCardLinkEmbedData m_data;
    bool m_hovered = false;
    bool m_pressed = false;
    // Focus that came from the keyboard shows; focus from a click does not.
    bool m_keyboardFocus = false;
};
