#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

// The card of a divider: in a rounded box, a horizontal-rule icon followed by a 1-pixel line
// across the width and, when not read-only and given a remove callback, a remove button
// ("移除分割线"). Object names: "composer-divider-embed", the button
// "composer-divider-remove-button".
class DividerEmbedCard final : public QWidget {
    Q_OBJECT

public:
    DividerEmbedCard(bool readOnly, std::function<void()> onRemove, QWidget* parent = nullptr);

    QToolButton* removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* m_remove = nullptr;
};
