#pragma once

#include "widgets/common/coming_soon_page.h"

#include <optional>

class AppContext;

// Writes a new thread, or edits the thread editTid. Not available yet; says so.
class CreateThreadPage final : public ComingSoonPage {
    Q_OBJECT

public:
    CreateThreadPage(AppContext& context, std::optional<QString> editTid,
                     QWidget* parent = nullptr);

    const std::optional<QString>& editTid() const { return m_editTid; }

private:
    std::optional<QString> m_editTid;
};
