#pragma once

#include "theme/app_icons.h"
#include "widgets/common/page_scaffold.h"

// A page for an entry that has nothing to show yet: under an app bar with its title, a centred
// panel at most 560 wide with the entry's icon tile, its status chip, the title and a
// description. Its back button leaves it.
class MeFeaturePlaceholderPage final : public PageScaffold {
    Q_OBJECT

public:
    MeFeaturePlaceholderPage(const QString& title, appIcons::Glyph icon, const QString& status,
                             const QString& description, QWidget* parent = nullptr);
};
