/*
 * Turns the parsed content of a details block into a PelorandDetailsWidget. Summary and body are
 * built first, without a parent, and the widget then takes both as its children. Links in the body
 * are not connected here; only those the widget reports from its header are passed on to the
 * factory.
 */
#include "widgets/post/pelorand_details_build_op.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/theme_hook.h"
#include "widgets/post/pelorand_details_widget.h"
#include "widgets/post/pelorand_html_widget_factory.h"
#include "widgets/post/post_block_column.h"

#include <QLabel>

PelorandDetailsBuildOp::PelorandDetailsBuildOp(PelorandHtmlWidgetFactory& factory)
    : m_factory(factory)
{}

QWidget* PelorandDetailsBuildOp::build(PostDetailsContent& details, QWidget* parent)
{
    if (details.summary.empty() && details.body.empty()) {
        return nullptr;
    }
    QWidget* summary = nullptr;
    if (details.summary.empty()) {
        auto* label = new QLabel(defaultSummary());
        label->setWordWrap(true);
        followTheme(label, [label] {
            QFont font = PelorandThemeContext::font(label, TextRole::bodyLarge);
            font.setBold(true);
            label->setFont(font);
            setTextColor(label, PelorandThemeContext::colorScheme(label).onSurface);
        });
        summary = label;
    } else {
        summary = m_factory.buildColumn(details.summary, nullptr);
    }
    summary->setObjectName(QStringLiteral("pelorand-details-summary"));
    const bool hasBody = !details.body.empty();
    // The widget measures and places its body without a null check, so a missing body becomes an
    // empty widget of size 0.
    QWidget* body =
        hasBody ? static_cast<QWidget*>(m_factory.buildColumn(details.body, nullptr)) : new QWidget;
    if (!hasBody) {
        body->setFixedSize(0, 0);
    }
    body->setObjectName(QStringLiteral("pelorand-details-body"));
    auto* widget = new PelorandDetailsWidget(summary, body, hasBody, details.initiallyOpen, parent);
    // The connection holds the factory and not this object, which may go once build returns. The
    // factory has to outlive the widget.
    PelorandHtmlWidgetFactory* factory = &m_factory;
    QObject::connect(widget, &PelorandDetailsWidget::linkActivated, widget,
                     [factory](const QString& href) { factory->tapLink(href); });
    return widget;
}
