#include "widgets/thread/thread_main_floor_widget.h"

#include <QLabel>
#include <QVBoxLayout>

ThreadMainFloorWidget::ThreadMainFloorWidget(AppContext& context, ThreadMain thread,
                                             double maxContentWidth, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_thread(std::move(thread))
    , m_maxContentWidth(maxContentWidth)
{
    setObjectName(QStringLiteral("thread-main-floor-card"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(m_thread.title, this));
}

ThreadMainFloorWidget::~ThreadMainFloorWidget() = default;
