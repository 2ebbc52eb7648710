#pragma once

#include "widgets/common/page_scaffold.h"

#include <QList>

class AppContext;
class FlowLayout;
class QLabel;
class ThemeColorChip;
class ThemeColorPreviewDot;
class ThemeColorsViewModel;

// The theme colour choice at "/me/settings/theme-colors": the section "主题色" with the current
// colour and its summary, a hint, and one chip per predefined colour followed by the custom
// chip, which opens the colour dialog. It renders ThemeColorsViewModel and forwards taps.
class ThemeColorsPage final : public PageScaffold {
    Q_OBJECT

public:
    static inline const QString customDialogTitle = QStringLiteral("自定义主题色");

    ThemeColorsPage(AppContext& context, QWidget* parent = nullptr);
    ~ThemeColorsPage() override;

    ThemeColorsViewModel* viewModel() const { return m_model; }

private:
    void sync();
    void openCustomDialog();

    ThemeColorsViewModel* m_model;
    ThemeColorPreviewDot* m_summaryDot;
    QLabel* m_summary;
    QList<ThemeColorChip*> m_chips;
    ThemeColorChip* m_customChip;
};
