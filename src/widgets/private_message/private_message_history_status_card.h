#pragma once

#include <QWidget>

class CircularSpinner;
class ClampedLabel;
class GlyphIcon;

// How much of a conversation is loaded: older messages loading, more to load on scrolling up,
// or the first message reached.
class PrivateMessageHistoryStatusCard final : public QWidget {
    Q_OBJECT

public:
    explicit PrivateMessageHistoryStatusCard(QWidget* parent = nullptr);

    void setState(qint64 loaded, qint64 total, bool hasMore, bool loadingOlder);
    QString title() const;
    QString line() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CircularSpinner* m_spinner;
    GlyphIcon* m_moreIcon;
    GlyphIcon* m_endIcon;
    ClampedLabel* m_title;
    ClampedLabel* m_line;
};
