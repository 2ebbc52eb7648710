#pragma once

#include "models/thread/post_client.h"

#include <QWidget>

class PillBadge;
class QAbstractButton;

// The actions at the right of a reply card's header, 6 apart: the client badge (none for an
// unknown client), the floor number pill (for a number above 0) and the more-actions button.
class ReplyHeaderActions final : public QWidget {
    Q_OBJECT

public:
    ReplyHeaderActions(PostClient client, int floorNumber, bool hasMoreActions,
                       QWidget* parent = nullptr);

    // Whether the row would show anything at all.
    static bool hasVisibleActions(PostClient client, int floorNumber, bool hasMoreActions);

    int floorNumber() const { return m_floorNumber; }
    void setFloorNumber(int floorNumber);

Q_SIGNALS:
    void moreActionsRequested();

private:
    int m_floorNumber;
    PillBadge* m_floorPill = nullptr;
};
