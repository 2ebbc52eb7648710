/*
 * Makes the view model for one user, puts its view into the page and starts the load. The view is
 * built before init(), so it already listens when the load changes the model.
 */
#include "pages/user/user_home_page.h"

#include "pages/user/user_home_page_view.h"
#include "utils/detach.h"
#include "viewModels/user/user_home_view_model.h"

#include <QVBoxLayout>

UserHomePage::UserHomePage(AppContext& context, AuthorIdentity identity, QWidget* parent)
    : QWidget(parent)
    , m_identity(std::move(identity))
{
    setObjectName(QStringLiteral("user-home-page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Uses the member, because the parameter has been moved from.
    UserHomeViewModel* model = UserHomeViewModel::fromContext(context, m_identity);
    if (!model) {
        return;
    }
    m_view = new UserHomePageView(model, context);
    layout->addWidget(m_view);
    // A failed home keeps the loading page; the failure goes to the log.
    detach(model->init(), model, QStringLiteral("load the user home"));
}
