#pragma once

#include "theme/text_theme.h"

#include <QWidget>

class QLabel;

// The theater card's description: the line "通常是崩崩崩无关内容。", then, wrapping as one line,
// the link "理论上说" (primary colour, underlined, object name
// "thread_publish_destination_theater_explanation_link") and "不会被推到首页". A tap on the
// link is only announced (linkTapped) and does not reach the card; the page decides where it
// leads.
class DestinationOptionDescription final : public QWidget {
    Q_OBJECT

public:
    explicit DestinationOptionDescription(TextRole textRole, QWidget* parent = nullptr);

Q_SIGNALS:
    void linkTapped();

private:
    void applyStyle();

    TextRole m_textRole;
    QLabel* m_line;
    QLabel* m_link;
    QLabel* m_rest;
};
