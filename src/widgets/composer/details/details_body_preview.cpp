/*
 * Shows a details body without letting it be edited: either a label with the empty text, or an
 * editor over a document that belongs to this widget. The constructor and setBody both go through
 * rebuild, which throws away the old editor and document and makes new ones. The editor points
 * into the document, so wherever both are dropped the editor has to go first.
 */
#include "widgets/composer/details/details_body_preview.h"

#include "models/composer/quill_draft_utils.h"
#include "theme/pelorand_theme_context.h"
#include "viewModels/composer/composer_document_controller.h"
#include "widgets/common/theme_hook.h"
#include "widgets/composer/cards/unsupported_embed_builder.h"
#include "widgets/composer/composer_text_edit.h"
#include "widgets/composer/embeds/embed_host.h"

#include <QLabel>
#include <QVBoxLayout>

DetailsBodyPreview::DetailsBodyPreview(const QuillDelta& body, const QString& emptyText,
                                       DetailsBodyEmbedServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_empty(new QLabel(emptyText, this))
{
    setObjectName(QStringLiteral("details-body-preview"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_empty->setObjectName(QStringLiteral("details-body-preview-empty"));
    m_empty->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_empty);
    rebuild(body);
    followTheme(this, [this] { applyStyle(); });
}

// Members are destroyed before QWidget deletes its children, so without this delete the editor
// would outlive m_controller, which it was built on.
DetailsBodyPreview::~DetailsBodyPreview()
{
    // The editor goes before the document it shows.
    delete m_edit;
}

void DetailsBodyPreview::setBody(const QuillDelta& body)
{
    // Comparing the JSON text spares the editor and its embed views when the same body is set
    // again, as happens when just the summary or the expansion of a record changes.
    if (body.toJsonString() != m_bodyText) {
        rebuild(body);
    }
}

void DetailsBodyPreview::rebuild(const QuillDelta& body)
{
    m_bodyText = body.toJsonString();
    delete m_edit;
    m_edit = nullptr;
    m_controller.reset();
    const bool empty = isQuillDeltaMeaningfullyEmpty(body);
    m_empty->setVisible(empty);
    if (empty) {
        return;
    }
    // The document gets its content before the editor is made over it, and the embed builders come
    // last since they need both.
    m_controller = std::make_unique<ComposerDocumentController>();
    m_controller->setDelta(body);
    m_edit = new ComposerTextEdit(m_controller.get(), this);
    m_edit->setObjectName(QStringLiteral("details-body-preview-edit"));
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setFocusPolicy(Qt::NoFocus);
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->setComposerReadOnly(true);
    auto unsupported = std::make_shared<UnsupportedEmbedBuilder>(true);
    m_edit->embedHost()->setBuilders(
        buildDetailsBodyEmbedBuilders(m_controller.get(), unsupported, true, m_services),
        unsupported);
    layout()->addWidget(m_edit);
}

void DetailsBodyPreview::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_empty->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
    setTextColor(m_empty, scheme.onSurfaceVariant);
}
