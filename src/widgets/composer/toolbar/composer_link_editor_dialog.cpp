/*
 * Builds a modal form for a link's text and address and hands the result back as a coroutine task.
 * showComposerLinkEditorDialog either asks the installed hook or opens the dialog and waits for it
 * to finish. Inside the dialog, edits run updateConfirm, which gates the confirm button, and
 * confirm checks the address, stores m_answer and accepts; the waiting continuation then copies
 * the answer and schedules the dialog's deletion. The chosen type is one of m_allowedTypes, which
 * is never empty after construction, and it decides the text field's label and placeholder.
 */
#include "widgets/composer/toolbar/composer_link_editor_dialog.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/link_rules.h"
#include "utils/ready_task.h"
#include "utils/text_rules.h"
#include "widgets/common/dialog_finish_waiter.h"
#include "widgets/common/fitting_scroll_area.h"
#include "widgets/common/outlined_text_field.h"
#include "widgets/common/segmented_button.h"
#include "widgets/common/theme_hook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kContentWidth = 360;
constexpr int kMinimumContentWidth = 240;
constexpr int kMinimumTypeChoiceWidth = 240;

// Holds the one process-wide hook. As a function-local static it is built on first use and stays
// empty, which tests as false, until one is set.
ComposerLinkEditorDialog::AnswerHook& hookSlot()
{
    static ComposerLinkEditorDialog::AnswerHook hook;
    return hook;
}

// The fields at the dialog's usual width, narrower only where the window is.
class LinkFieldsPane final : public QWidget {
public:
    using QWidget::QWidget;
    // The width is raised to 360 but never cut: a layout asking for 300 gets 360, one asking for
    // 420 keeps 420. The minimum width of 240 set by the constructor still lets the pane shrink.
    QSize sizeHint() const override
    {
        const QSize hint = QWidget::sizeHint();
        return {std::max(kContentWidth, hint.width()), hint.height()};
    }
};

QString typeKey(ComposerLinkNodeType type)
{
    return type == ComposerLinkNodeType::cardLink ? QStringLiteral("composer-link-type-card-link")
                                                  : QStringLiteral("composer-link-type-link");
}

} // namespace

void ComposerLinkEditorDialog::setAnswerHook(AnswerHook hook)
{
    hookSlot() = std::move(hook);
}

const ComposerLinkEditorDialog::AnswerHook& ComposerLinkEditorDialog::answerHook()
{
    return hookSlot();
}

ComposerLinkEditorDialog::ComposerLinkEditorDialog(const QString& initialHref,
                                                   const QString& initialText,
                                                   ComposerLinkNodeType initialType,
                                                   const ComposerLinkEditorOptions& options,
                                                   QWidget* parent)
    : AppDialog(parent)
    , m_allowedTypes(options.allowedTypes)
    , m_selectedType(initialType)
{
    setObjectName(QStringLiteral("composer-link-editor-dialog"));
    setWindowTitle(options.title);
    // An empty list would leave first() below without an element, so it falls back to text links
    // alone.
    if (m_allowedTypes.isEmpty()) {
        m_allowedTypes = {ComposerLinkNodeType::link};
    }
    if (!m_allowedTypes.contains(m_selectedType)) {
        m_selectedType = m_allowedTypes.first();
    }
    // The surface colour with the tint that Material 3 gives a dialog's elevation.
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    setCardColor(blendOver(scheme.surface, scheme.surfaceTint, 0.11));

    m_title = new QLabel(options.title, card());
    m_title->setObjectName(QStringLiteral("composer-link-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    cardLayout()->addWidget(m_title);

    auto* content = new LinkFieldsPane;
    content->setMinimumWidth(kMinimumContentWidth);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(16);

    m_textField = new OutlinedTextField(QString(), QString(), content);
    m_textField->setObjectName(QStringLiteral("composer-link-text-field"));
    // Filled before textChanged is connected, so the initial texts do not reach updateConfirm; the
    // constructor calls it itself near the end.
    m_textField->lineEdit()->setText(initialText);
    contentLayout->addWidget(m_textField);

    m_hrefField = new OutlinedTextField(QStringLiteral("链接地址"), QString(), content);
    m_hrefField->setObjectName(QStringLiteral("composer-link-href-field"));
    m_hrefField->lineEdit()->setText(initialHref);
    m_hrefField->lineEdit()->setPlaceholderText(QStringLiteral("https://example.com"));
    m_hrefField->lineEdit()->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase |
                                                 Qt::ImhNoPredictiveText);
    contentLayout->addWidget(m_hrefField);
    m_hrefError = new QLabel(QStringLiteral("只支持 http、https 或 mailto 链接"), content);
    m_hrefError->setObjectName(QStringLiteral("composer-link-href-error"));
    m_hrefError->setTextFormat(Qt::PlainText);
    m_hrefError->setWordWrap(true);
    m_hrefError->hide();
    contentLayout->addWidget(m_hrefError);

    // With a single type m_types and m_typeCaption stay null, so later code tests them before use.
    if (m_allowedTypes.size() > 1) {
        auto* typeLayout = new QVBoxLayout;
        typeLayout->setSpacing(8);
        m_typeCaption = new QLabel(QStringLiteral("链接类型"), content);
        m_typeCaption->setObjectName(QStringLiteral("composer-link-type-caption"));
        typeLayout->addWidget(m_typeCaption);
        m_types = new SegmentedButton(content);
        m_types->setObjectName(QStringLiteral("composer-link-type-segmented"));
        m_types->setMinimumWidth(kMinimumTypeChoiceWidth);
        // Segments are added in the order of m_allowedTypes, so a segment's index is also its
        // type's index in that list; both the handler below and setSelectedType rely on it.
        for (const ComposerLinkNodeType type : std::as_const(m_allowedTypes)) {
            const bool card = type == ComposerLinkNodeType::cardLink;
            m_types->addSegment(typeKey(type),
                                card ? QStringLiteral("卡片链接") : QStringLiteral("文字链接"),
                                card ? appIcons::cardTextOutline : appIcons::linkVariant);
        }
        connect(m_types, &SegmentedButton::segmentChosen, this,
                [this](int index) { setSelectedType(m_allowedTypes.value(index)); });
        typeLayout->addWidget(m_types, 0, Qt::AlignLeft);
        contentLayout->addLayout(typeLayout);
    }
    contentLayout->addStretch(1);
    // Only the fields scroll; the title and the buttons sit outside the scroll area, which takes
    // the card's spare height.
    cardLayout()->addWidget(new FittingScrollArea(content, kMinimumContentWidth, card()), 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("取消"), card());
    cancel->setObjectName(QStringLiteral("composer-link-cancel-button"));
    setButtonVariant(cancel, ButtonVariant::text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    m_confirm = new QPushButton(QStringLiteral("确定"), card());
    m_confirm->setObjectName(QStringLiteral("composer-link-confirm-button"));
    setButtonVariant(m_confirm, ButtonVariant::filled);
    connect(m_confirm, &QPushButton::clicked, this, &ComposerLinkEditorDialog::confirm);
    actions->addWidget(m_confirm);
    cardLayout()->addLayout(actions);
    // A QPushButton in a dialog is auto-default and would take Enter for itself; with that off,
    // Enter in a field is handled by the returnPressed connections below alone.
    for (QPushButton* button : {cancel, m_confirm}) {
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
    }

    for (const OutlinedTextField* field : {m_textField, m_hrefField}) {
        connect(field->lineEdit(), &QLineEdit::textChanged, this,
                &ComposerLinkEditorDialog::updateConfirm);
        // Enter confirms when the dialog can be confirmed.
        connect(field->lineEdit(), &QLineEdit::returnPressed, this, [this] {
            if (m_confirm->isEnabled()) {
                m_confirm->click();
            }
        });
    }
    // The keys typed first go into the address.
    setInitialFocus(m_hrefField->lineEdit());
    // Runs once the fields and segments exist: it selects the matching segment and gives the text
    // field its label, which was created empty.
    setSelectedType(m_selectedType);
    updateConfirm();
    followTheme(this, [this] { applyStyle(); });
}

// Keeps the segments, the text field's label and m_selectedType in step, whether the call comes
// from a segment or from outside. The typed text is kept when the type changes; only label and
// placeholder are replaced.
void ComposerLinkEditorDialog::setSelectedType(ComposerLinkNodeType type)
{
    const qsizetype index = m_allowedTypes.indexOf(type);
    if (index < 0) {
        return;
    }
    m_selectedType = type;
    if (m_types) {
        m_types->setSelectedIndex(int(index));
    }
    updateTextFieldLabels();
}

void ComposerLinkEditorDialog::updateTextFieldLabels()
{
    const bool card = m_selectedType == ComposerLinkNodeType::cardLink;
    m_textField->setLabel(card ? QStringLiteral("链接标题") : QStringLiteral("显示文本"));
    m_textField->lineEdit()->setPlaceholderText(card ? QStringLiteral("请输入链接标题")
                                                     : QStringLiteral("请输入链接文本"));
}

// Runs after each edit of either field. The error is about the address last confirmed, so an edit
// takes it away. Only blankness is checked here, so the button is also enabled for an address that
// confirm then refuses.
void ComposerLinkEditorDialog::updateConfirm()
{
    m_hrefError->hide();
    m_confirm->setEnabled(!text::trimmed(m_textField->lineEdit()->text()).isEmpty() &&
                          !text::trimmed(m_hrefField->lineEdit()->text()).isEmpty());
}

// Tests the text again rather than relying on the button's state, so the answer's text cannot be
// empty. A refused address shows the error and leaves the dialog open with both fields intact.
void ComposerLinkEditorDialog::confirm()
{
    const QString linkText = text::trimmed(m_textField->lineEdit()->text());
    if (linkText.isEmpty()) {
        return;
    }
    const std::optional<QString> href = typedLinkAddress(m_hrefField->lineEdit()->text());
    if (!href) {
        m_hrefError->show();
        return;
    }
    // Stored before accept(), since finishing the dialog is what lets the waiting caller read
    // answer().
    m_answer = ComposerLinkEditorResult{linkText, *href, m_selectedType};
    accept();
}

void ComposerLinkEditorDialog::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_title->setFont(PelorandThemeContext::font(this, TextRole::headlineSmall));
    setTextColor(m_title, scheme.onSurface);
    if (m_typeCaption) {
        m_typeCaption->setFont(PelorandThemeContext::font(this, TextRole::labelLarge));
        setTextColor(m_typeCaption, scheme.onSurfaceVariant);
    }
    m_hrefError->setFont(PelorandThemeContext::font(this, TextRole::bodySmall));
    setTextColor(m_hrefError, scheme.error);
}

QCoro::Task<std::optional<ComposerLinkEditorResult>>
showComposerLinkEditorDialog(QWidget* context, QString initialHref, QString initialText,
                             ComposerLinkNodeType initialType, ComposerLinkEditorOptions options)
{
    // The hook is called at once, and its answer is wrapped in a task that is already finished;
    // context goes unused.
    if (const auto& hook = ComposerLinkEditorDialog::answerHook()) {
        return readyTask(hook(initialHref, initialText, initialType, options));
    }
    auto* dialog =
        new ComposerLinkEditorDialog(initialHref, initialText, initialType, options, context);
    dialog->open();
    return DialogFinishWaiter::wait(dialog).then(
        [guard = QPointer<ComposerLinkEditorDialog>(dialog)](
            std::optional<int> code) -> std::optional<ComposerLinkEditorResult> {
            // The dialog can be destroyed together with its parent before the continuation runs;
            // the guard is null then, and that counts as no answer.
            if (!guard) {
                return std::nullopt;
            }
            std::optional<ComposerLinkEditorResult> result;
            if (code == QDialog::Accepted) {
                result = guard->answer();
            }
            // Deferred to the event loop because the dialog may still be finishing its own signal
            // when this runs; result is already a copy.
            guard->deleteLater();
            return result;
        });
}
