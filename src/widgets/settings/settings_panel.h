#pragma once

#include <QWidget>

// A rounded panel of the settings screens: on the low surface colour, or outlined on it.
class SettingsPanel final : public QWidget {
    Q_OBJECT

public:
    enum class Look { filled, outlined };

    explicit SettingsPanel(Look look, double radius = 24, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
    double m_radius;
};
