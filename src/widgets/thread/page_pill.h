#pragma once

#include "theme/app_icons.h"

#include <QString>
#include <QWidget>

#include <functional>

// The floating pill at the bottom of the thread page: the current page, " / " and the number
// of pages; a tap asks for the page picker.
class PagePill final : public QWidget {
    Q_OBJECT

public:
    PagePill(int page, int totalPages, QWidget* parent = nullptr);

    int page() const { return m_page; }
    int totalPages() const { return m_totalPages; }
    void setPages(int page, int totalPages);

Q_SIGNALS:
    void tapped();

private:
    int m_page;
    int m_totalPages;
};

// The round pill beside the page pill (the thread page's refresh). Disabled, it dims its icon
// and takes no taps.
class PagePillActionButton final : public QWidget {
    Q_OBJECT

public:
    PagePillActionButton(appIcons::Glyph icon, const QString& tooltip, QWidget* parent = nullptr);

Q_SIGNALS:
    void pressed();

private:
    appIcons::Glyph m_icon;
};

namespace pagePill {

// Opens the page picker sheet over the window of `context`; a chosen page closes it and is
// handed to onJump (never called when the sheet is dismissed).
void showPageMenu(QWidget* context, int page, std::function<void(int page)> onJump, int totalPages);

} // namespace pagePill
