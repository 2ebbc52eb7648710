#pragma once

#include "models/post/post_blocks.h"

#include <QString>

class PelorandHtmlWidgetFactory;
class QWidget;

// Builds the view of a details block: its summary (the first summary directly under the
// details; "Details" when there is none) and its body (everything else, later summaries
// included) laid out as one column by the factory.
class PelorandDetailsBuildOp {
public:
    explicit PelorandDetailsBuildOp(PelorandHtmlWidgetFactory& factory);

    PelorandHtmlWidgetFactory& factory() const { return m_factory; }

    // Null when the details holds neither a summary nor a body.
    QWidget* build(PostDetailsContent& details, QWidget* parent);

    static QString defaultSummary() { return QStringLiteral("Details"); }

private:
    PelorandHtmlWidgetFactory& m_factory;
};
