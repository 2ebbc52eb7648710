#pragma once

#include <QString>
#include <QWidget>

class QVBoxLayout;

// A rounded, outlined panel whose title sits on its top border like a notch: the title, in the
// primary colour on the page's background, 18 from the left edge and cut into the border. The
// panel holds one body under the title.
class NotchedSection final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTitleInset = 18;
    static constexpr int kTitlePadding = 6;
    static constexpr int kBodyPadding = 16;

    explicit NotchedSection(const QString& title, double cornerRadius = 28,
                            QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    double cornerRadius() const { return m_radius; }
    // The section takes the body over; a body set before is deleted.
    void setBody(QWidget* body);
    QWidget* body() const { return m_body; }

    // Where the outline runs: from the middle of the title down.
    QRect outlineRect() const;
    // The notch cut into the top border, behind the title.
    QRect notchRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont titleFont() const;
    void updateMargins();

    QString m_title;
    double m_radius;
    QVBoxLayout* m_layout;
    QWidget* m_body = nullptr;
};
