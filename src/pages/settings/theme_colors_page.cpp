/*
 * Lets the user pick the app's theme colour from a row of chips. A tap goes to the view model and
 * nothing is redrawn on the spot: the model's changed signal leads to sync(), which repaints the
 * summary and the chips from the model's state. The custom chip takes a longer way, through a
 * coroutine that waits for the colour dialog and returns the picked value to the model. Colours
 * cross the model boundary as quint32 ARGB values and become QColor here.
 */
#include "pages/settings/theme_colors_page.h"

#include "theme/pelorand_theme_context.h"
#include "utils/app_context.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/settings/theme_colors_view_model.h"
#include "widgets/common/color_picker_dialog.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/notched_section.h"
#include "widgets/common/theme_hook.h"
#include "widgets/settings/settings_page_body.h"
#include "widgets/settings/theme_color_chip.h"
#include "widgets/settings/theme_color_preview_dot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

// The dot, label and custom chip start without a parent and are adopted when they go into the
// layouts. Their colours and text stay unset until the closing sync().
ThemeColorsPage::ThemeColorsPage(AppContext& context, QWidget* parent)
    : PageScaffold(Frame::appBar, QStringLiteral("主题色"), parent)
    , m_model(new ThemeColorsViewModel(context.read<AppSettingsViewModel>(), this))
    , m_summaryDot(new ThemeColorPreviewDot(QColor()))
    , m_summary(new QLabel)
    , m_customChip(new ThemeColorChip(QStringLiteral("custom"), ThemeColorsViewModel::customLabel))
{
    setObjectName(QStringLiteral("theme-colors-page"));
    auto* section = new NotchedSection(QStringLiteral("主题色"), 24);
    section->setObjectName(QStringLiteral("theme-colors-page-section"));
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* summaryRow = new QHBoxLayout;
    summaryRow->setSpacing(10);
    m_summary->setObjectName(QStringLiteral("theme-colors-page-summary"));
    m_summary->setTextFormat(Qt::PlainText);
    summaryRow->addWidget(m_summaryDot);
    summaryRow->addWidget(m_summary, 1);
    column->addLayout(summaryRow);

    auto* hint = new QLabel(QStringLiteral("点击预设主题色可直接切换，自定义会打开颜色选择器。"));
    hint->setObjectName(QStringLiteral("theme-colors-page-hint"));
    hint->setWordWrap(true);
    column->addWidget(hint);

    auto* wrap = new QWidget;
    auto* flow = new FlowLayout(wrap, 12, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    // Chips are appended in the order of the option list, and sync() pairs the two by index, so an
    // option must not be skipped here without changing that loop.
    for (const AppThemeColorOption& option : predefinedThemeColorOptions()) {
        auto* chip = new ThemeColorChip(option.id, option.label);
        connect(chip, &QAbstractButton::clicked, this, [this, option] { m_model->choose(option); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    connect(m_customChip, &QAbstractButton::clicked, this, &ThemeColorsPage::openCustomDialog);
    flow->addWidget(m_customChip);
    column->addWidget(wrap);
    section->setBody(inner);

    auto* body = new SettingsPageBody;
    body->addPart(section);
    setBody(body);

    // Fonts and colours are looked up inside the callback, so each run takes the values of the
    // theme then in force. The hint is not a member and has to be captured.
    followTheme(this, [this, hint] {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        m_summary->setFont(PelorandThemeContext::font(this, TextRole::titleSmall));
        setTextColor(m_summary, scheme.onSurface);
        hint->setFont(PelorandThemeContext::font(this, TextRole::bodySmall));
        setTextColor(hint, scheme.onSurfaceVariant);
    });
    connect(m_model, &ChangeNotifier::changed, this, &ThemeColorsPage::sync);
    sync();
}

ThemeColorsPage::~ThemeColorsPage()
{
    m_model->dispose();
}

void ThemeColorsPage::sync()
{
    const QColor seed = QColor::fromRgba(m_model->seedColorValue());
    m_summaryDot->setColor(seed);
    m_summary->setText(QStringLiteral("当前：") + m_model->summary());
    const QList<AppThemeColorOption>& options = predefinedThemeColorOptions();
    for (qsizetype i = 0; i < options.size(); ++i) {
        const bool selected = m_model->isSelected(options[i]);
        // Each chip keeps its own option's colour, and the check mark alone tells which one is
        // chosen.
        m_chips[i]->setState(QColor::fromRgba(options[i].value), selected,
                             selected ? std::optional(appIcons::check) : std::nullopt);
    }
    const bool custom = m_model->isCustomSelected();
    // The custom chip shows the current seed even while a predefined colour is selected; the
    // pencil then stands in for the check mark.
    m_customChip->setState(seed, custom, custom ? appIcons::check : appIcons::pencil);
}

// The page may be destroyed while the dialog is open, so the coroutine holds it through a QPointer
// and reads nothing but the dialog's result after the co_await.
void ThemeColorsPage::openCustomDialog()
{
    QPointer<ThemeColorsPage> page(this);
    m_model->chooseCustom([page](quint32 current) -> QCoro::Task<std::optional<quint32>> {
        if (!page) {
            co_return std::nullopt;
        }
        ColorPickerDialogOptions options;
        options.title = customDialogTitle;
        options.initialMode = ColorPickerDialogMode::custom;
        const auto result =
            co_await showColorPickerDialog(page, QColor::fromRgba(current), options);
        // Both a missing result and a result without a colour end as nullopt, so the model can
        // tell "nothing picked" from a real value.
        if (!result || !result->color) {
            co_return std::nullopt;
        }
        // rgba() packs alpha, red, green and blue as fromRgba() unpacks them: 0xFF336699 goes in
        // and, left unchanged, comes out as 0xFF336699.
        co_return result->color->rgba();
    });
}
