/*
 * Edits a dice record through two fields and a set of presets, but reports changes instead of
 * storing them. Typing or a preset makes a changed copy of m_data and passes it to report, which
 * calls the change handler; m_data itself changes only when the owner answers through setData.
 * While the handler runs, setData leaves the fields alone and report updates them afterwards. A
 * single animation drives both the panel's height and the preview row's arrow. A read-only card
 * builds no fields, panel or animation, so those pointers stay null.
 */
#include "widgets/composer/cards/dice_embed_card.h"

#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/height_reveal.h"
#include "widgets/common/outlined_card.h"
#include "widgets/common/outlined_text_field.h"
#include "widgets/common/theme_hook.h"
#include "widgets/composer/cards/dice_preview_row.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kDiceCardRadius = 16;
constexpr int kDiceCardPadding = 14;
constexpr int kDiceIconBoxSize = 32;
constexpr int kDiceRemoveIconSize = 20;
// The style's buttons keep 12 on each side of the icon.
constexpr int kDiceRemoveButtonSize = 40;

// The dice icon in a square tinted with the primary container colour.
class DiceIconBox final : public QWidget {
public:
    explicit DiceIconBox(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(kDiceIconBoxSize, kDiceIconBoxSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The scheme is read at each paint, so a repaint is enough to show a new theme.
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.primaryContainer);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        appIcons::paint(painter, QRectF(rect()), appIcons::diceMultipleOutline,
                        scheme.onPrimaryContainer, 20);
    }
};

// Digits only, as many as typed: what a number is made of is read when reporting.
QValidator* digitsOnly(QObject* parent)
{
    // The star also accepts empty text. QLineEdit emits editingFinished on Enter only for
    // acceptable input, so clearing a field and pressing Enter still brings the record's value
    // back.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), parent);
}

// A whole number within int; none for an empty text or one too long for 64 bits. The record
// clamps the value to its own bounds.
std::optional<int> readDiceNumber(const QString& text)
{
    bool ok = false;
    // Reading 64 bits first lets 3000000000 end up as 2147483647, where a direct read into int
    // would fail.
    const qlonglong value = text.toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return int(std::clamp<qlonglong>(value, std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
}

// The changes for a new count, new faces or both; an empty argument sets no new value for that
// number. The old results and sum are dropped in each case, since they belong to the former dice.
PelorandDiceEmbedData::CopyWith unrolled(std::optional<int> count, std::optional<int> faces)
{
    PelorandDiceEmbedData::CopyWith changes;
    changes.count = count;
    changes.faces = faces;
    // emplace fills the outer optional with an empty inner value, which says "clear this".
    // Assigning nullopt would empty the outer one, which says "no change".
    changes.results.emplace(std::nullopt);
    changes.sum.emplace(std::nullopt);
    return changes;
}

void showValue(QLineEdit* edit, int value)
{
    const QString text = QString::number(value);
    if (edit->text() != text) {
        // setText leaves the caret at the end.
        edit->setText(text);
    }
}

} // namespace

DiceEmbedCard::DiceEmbedCard(PelorandDiceEmbedData data, bool readOnly, QWidget* parent)
    : QWidget(parent)
    , m_data(std::move(data))
    , m_readOnly(readOnly)
{
    setObjectName(QStringLiteral("composer-dice-embed"));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    m_iconBox = new DiceIconBox(this);
    header->addWidget(m_iconBox);
    m_title = new QLabel(QStringLiteral("骰子"), this);
    header->addWidget(m_title);
    header->addStretch(1);
    if (!m_readOnly) {
        m_removeButton = new QToolButton(this);
        m_removeButton->setObjectName(QStringLiteral("composer-dice-remove-button"));
        m_removeButton->setToolTip(QStringLiteral("移除骰子"));
        m_removeButton->setAccessibleName(QStringLiteral("移除骰子"));
        m_removeButton->setAutoRaise(true);
        m_removeButton->setFixedSize(kDiceRemoveButtonSize, kDiceRemoveButtonSize);
        m_removeButton->setIconSize(QSize(kDiceRemoveIconSize, kDiceRemoveIconSize));
        m_removeButton->setCursor(Qt::PointingHandCursor);
        setButtonVariant(m_removeButton, ButtonVariant::text);
        // Stays hidden until setOnRemove brings a handler.
        m_removeButton->hide();
        // The handler is looked up at each click, so setOnRemove can replace it without a new
        // connection.
        connect(m_removeButton, &QToolButton::clicked, this, [this] {
            if (m_onRemove) {
                m_onRemove();
            }
        });
        header->addWidget(m_removeButton);
    }

    m_previewRow = new DicePreviewRow(!m_readOnly, this);
    m_previewRow->setNotation(m_data.notation());

    auto* layout = new QVBoxLayout(this);
    // The top margin is 14 - 4 = 10. With the 40-pixel remove button shown, the 32-pixel icon box
    // is centred in the header with 4 above it, which puts its top edge at 14 like the other
    // margins.
    layout->setContentsMargins(kDiceCardPadding, kDiceCardPadding - 4, kDiceCardPadding,
                               kDiceCardPadding);
    layout->setSpacing(10);
    layout->addLayout(header);
    layout->addWidget(m_previewRow);

    if (!m_readOnly) {
        m_previewRow->setObjectName(QStringLiteral("composer-dice-settings-toggle"));
        connect(m_previewRow, &DicePreviewRow::clicked, this, &DiceEmbedCard::toggleExpanded);
        m_reveal = new HeightReveal(buildSettingsPanel(), this);
        layout->addWidget(m_reveal);
        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(kSettingsAnimationMs);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            const double openness = value.toDouble();
            // m_reveal is declared as a plain QWidget, but the only object assigned to it is the
            // HeightReveal made above, so the cast holds.
            static_cast<HeightReveal*>(m_reveal)->setOpenness(openness);
            m_previewRow->setOpenness(openness);
        });
    }
    // Comes after all the widgets are made, because applyStyle uses the title without a null check
    // and styles the caption built with the panel.
    followTheme(this, [this] { applyStyle(); });
}

QWidget* DiceEmbedCard::buildSettingsPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("composer-dice-settings-panel"));
    auto* layout = new QVBoxLayout(panel);
    // Room above for the first field's notched label.
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(12);

    auto* fields = new QHBoxLayout;
    fields->setSpacing(12);
    m_countField = new OutlinedTextField(QStringLiteral("骰子总数"), QString(), panel);
    m_countField->setObjectName(QStringLiteral("composer-dice-count-field"));
    m_facesField = new OutlinedTextField(QStringLiteral("单个面数"), QString(), panel);
    m_facesField->setObjectName(QStringLiteral("composer-dice-faces-field"));
    for (OutlinedTextField* field : {m_countField, m_facesField}) {
        QLineEdit* edit = field->lineEdit();
        edit->setValidator(digitsOnly(edit));
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        connect(edit, &QLineEdit::editingFinished, this,
                &DiceEmbedCard::resetFieldsToCurrentValues);
        fields->addWidget(field, 1);
    }
    m_countField->lineEdit()->setText(QString::number(m_data.count()));
    m_facesField->lineEdit()->setText(QString::number(m_data.faces()));
    // textEdited is emitted for the user's edits but not for setText, so setData, resets and
    // presets can write the fields without causing a report.
    connect(m_countField->lineEdit(), &QLineEdit::textEdited, this, &DiceEmbedCard::updateCount);
    connect(m_facesField->lineEdit(), &QLineEdit::textEdited, this, &DiceEmbedCard::updateFaces);
    layout->addLayout(fields);

    m_presetCaption = new QLabel(QStringLiteral("快捷预设"), panel);
    layout->addWidget(m_presetCaption);
    auto* presets = new FlowLayout(nullptr, 8, 8);
    for (const DiceQuickPreset& preset : diceQuickPresets()) {
        auto* button = new QPushButton(preset.label, panel);
        button->setObjectName(QStringLiteral("composer-dice-preset-") + preset.label);
        setButtonVariant(button, ButtonVariant::outlined);
        // Compact: lower and narrower than the style's usual buttons.
        button->setStyleSheet(
            QStringLiteral("min-height: 32px; padding: 0 14px; border-radius: 16px;"));
        // Inside a dialog a push button is auto-default, and Enter in a field could then press a
        // preset.
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        // The preset is captured by value, as the loop's reference does not outlive the loop.
        connect(button, &QPushButton::clicked, this, [this, preset] { applyPreset(preset); });
        presets->addWidget(button);
    }
    layout->addLayout(presets);
    return panel;
}

void DiceEmbedCard::setData(const PelorandDiceEmbedData& data)
{
    m_data = data;
    m_previewRow->setNotation(m_data.notation());
    // The record and the notation are already new at this point; only the fields wait for report
    // to finish.
    if (m_reporting) {
        m_syncPending = true;
        return;
    }
    syncControllers(m_data.count(), m_data.faces());
}

void DiceEmbedCard::setOnRemove(RemoveHandler handler)
{
    m_onRemove = std::move(handler);
    if (m_removeButton) {
        m_removeButton->setVisible(bool(m_onRemove));
    }
}

QLineEdit* DiceEmbedCard::countEdit() const
{
    // The field exists only when the settings panel was built, so a read-only card returns null.
    return m_countField ? m_countField->lineEdit() : nullptr;
}

QLineEdit* DiceEmbedCard::facesEdit() const
{
    return m_facesField ? m_facesField->lineEdit() : nullptr;
}

void DiceEmbedCard::toggleExpanded()
{
    // The method is public, and a read-only card has no animation for animateSettings to use.
    if (m_readOnly) {
        return;
    }
    m_settingsExpanded = !m_settingsExpanded;
    m_previewRow->setExpanded(m_settingsExpanded);
    animateSettings(m_settingsExpanded);
}

void DiceEmbedCard::animateSettings(bool expand)
{
    // From wherever a running turn has got to.
    const double from = m_previewRow->openness();
    m_animation->stop();
    m_animation->setStartValue(from);
    // The duration is fixed whatever the distance: closing from an openness of 0.6 runs from 0.6
    // to 0 over the full time.
    m_animation->setEndValue(expand ? 1.0 : 0.0);
    m_animation->start();
}

void DiceEmbedCard::updateCount(const QString& text)
{
    // Tests whether a number was read, not whether it is nonzero, so a typed 0 still goes to the
    // record.
    if (const std::optional<int> count = readDiceNumber(text)) {
        report(m_data.copyWith(unrolled(*count, std::nullopt)));
    }
}

void DiceEmbedCard::updateFaces(const QString& text)
{
    if (const std::optional<int> faces = readDiceNumber(text)) {
        report(m_data.copyWith(unrolled(std::nullopt, *faces)));
    }
}

void DiceEmbedCard::applyPreset(const DiceQuickPreset& preset)
{
    // The fields are written first because report may end with the card deleted. The later textual
    // match also means that a record coming back with the same numbers leaves them untouched.
    syncControllers(preset.count, preset.faces);
    report(m_data.copyWith(unrolled(preset.count, preset.faces)));
}

void DiceEmbedCard::resetFieldsToCurrentValues()
{
    syncControllers(m_data.count(), m_data.faces());
}

void DiceEmbedCard::syncControllers(int count, int faces)
{
    // Both fields are created together, so checking one is enough.
    if (!m_countField) {
        return;
    }
    showValue(m_countField->lineEdit(), count);
    showValue(m_facesField->lineEdit(), faces);
}

void DiceEmbedCard::report(const PelorandDiceEmbedData& data)
{
    // A report raised while the handler is still running is dropped, which keeps the handler from
    // being entered again through this card.
    if (!m_onChanged || m_reporting) {
        return;
    }
    // This pointer lives on the stack and turns null when the card is deleted, so it can be read
    // when the members no longer can.
    const QPointer<DiceEmbedCard> guard(this);
    m_reporting = true;
    m_onChanged(data);
    // The handler may have removed the card.
    if (!guard) {
        return;
    }
    m_reporting = false;
    // Catches up on a setData made by the handler. If "007" was typed and the record came back
    // with 7, the texts differ and the field becomes "7"; a typed "7" would be left as it is.
    if (m_syncPending) {
        m_syncPending = false;
        syncControllers(m_data.count(), m_data.faces());
    }
}

void DiceEmbedCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintOutlinedCard(painter, rect(), PelorandThemeContext::colorScheme(this), kDiceCardRadius);
}

void DiceEmbedCard::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QFont title = PelorandThemeContext::font(this, TextRole::titleMedium);
    title.setWeight(QFont::Bold);
    m_title->setFont(title);
    setTextColor(m_title, scheme.onSurface);
    if (m_removeButton) {
        // The colour is fixed when the icon is made, so each theme change needs a new icon.
        m_removeButton->setIcon(
            appIcons::icon(appIcons::close, scheme.onSurfaceVariant, kDiceRemoveIconSize));
    }
    if (m_presetCaption) {
        m_presetCaption->setFont(PelorandThemeContext::font(this, TextRole::labelLarge));
        setTextColor(m_presetCaption, scheme.onSurfaceVariant);
    }
}
