#pragma once

#include <QWidget>

class QLabel;

// What an image card shows instead of a picture it cannot show: a broken-image icon, 10 below
// it the label as centred text, all centred with 20 of space around.
//
// Object names: "composer-image-fallback", its label "composer-image-fallback-label".
class ComposerImageFallback final : public QWidget {
    Q_OBJECT

public:
    explicit ComposerImageFallback(const QString& label, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const;

private:
    void applyStyle();

    QLabel* m_label;
};
