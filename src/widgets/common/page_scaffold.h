#pragma once

#include <QMargins>
#include <QWidget>

class ClampedLabel;
class QHBoxLayout;
class QVBoxLayout;
class TonalIconButton;

// The frame of a page: the page surface, a back button that the page shows or hides, and one
// body. With an app bar the body fills the page under a bar holding the back button, the title
// and the actions; as a feedback page (nothing to show yet, or only an error) there is no bar:
// the body is centred on the whole page with 24 on either side and the back button floats in
// the top start corner.
class PageScaffold : public QWidget {
    Q_OBJECT

public:
    enum class Frame { appBar, feedback };

    // The back button starts hidden under an app bar and shown on a feedback page.
    explicit PageScaffold(Frame frame, const QString& title = {}, QWidget* parent = nullptr);

    Frame frame() const { return m_frame; }
    void setTitle(const QString& title);
    QString title() const;
    void setBackVisible(bool visible);
    bool isBackVisible() const;
    TonalIconButton* backButton() const { return m_backButton; }
    // Adds a widget at the end of the app bar; not on a feedback page.
    void addAction(QWidget* action);
    // The scaffold takes the body over; a body set before is deleted.
    void setBody(QWidget* body);
    QWidget* body() const { return m_body; }

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFloatingBack();

    Frame m_frame;
    QVBoxLayout* m_layout;
    QWidget* m_appBar = nullptr;
    QHBoxLayout* m_barLayout = nullptr;
    ClampedLabel* m_title = nullptr;
    TonalIconButton* m_backButton;
    QWidget* m_body = nullptr;
    bool m_backVisible;
};
