#pragma once

#include <QPushButton>

class CircularSpinner;

// The thread composer's extended floating button: a send arrow and the label, or, while the
// send runs, a small spinner in place of the arrow.
class PublishFloatingButton final : public QPushButton {
    Q_OBJECT

public:
    static constexpr int buttonHeight = 56;

    explicit PublishFloatingButton(QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    CircularSpinner* spinner() const { return m_spinner; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateIcon();

    CircularSpinner* m_spinner;
    bool m_busy = false;
};
