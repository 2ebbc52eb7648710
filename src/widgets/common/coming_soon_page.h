#pragma once

#include "widgets/common/page_scaffold.h"

class StatePanel;

// A page of a feature that is not available yet: its title and a plain note saying so.
class ComingSoonPage : public PageScaffold {
    Q_OBJECT

public:
    ComingSoonPage(const QString& objectName, const QString& title, QWidget* parent = nullptr);

    // Shown under the main note, e.g. what the page will be about.
    void setDetails(const QString& details);

private:
    StatePanel* m_panel;
};
