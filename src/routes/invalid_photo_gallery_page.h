#pragma once

#include <QWidget>

class PageAppBar;
class QLabel;

// Shown by the gallery route when it was opened without images it can show.
class InvalidPhotoGalleryPage final : public QWidget {
    Q_OBJECT

public:
    explicit InvalidPhotoGalleryPage(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyStyle();

    PageAppBar* m_appBar;
    QLabel* m_messageLabel;
};
