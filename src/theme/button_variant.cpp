/*
 * Stores the variant's name in a dynamic property of the button, where style sheet selectors can
 * match it.
 */
#include "theme/button_variant.h"

#include <QAbstractButton>
#include <QStyle>

void setButtonVariant(QAbstractButton* button, ButtonVariant variant)
{
    if (!button) {
        return;
    }
    const char* name = "tonal";
    switch (variant) {
    case ButtonVariant::filled:
        name = "filled";
        break;
    case ButtonVariant::tonal:
        name = "tonal";
        break;
    case ButtonVariant::outlined:
        name = "outlined";
        break;
    case ButtonVariant::text:
        name = "text";
        break;
    case ButtonVariant::errorOutlined:
        name = "errorOutlined";
        break;
    }
    button->setProperty("variant", QString::fromLatin1(name));
    // Qt does not re-evaluate property selectors by itself, so the button is repolished after the
    // property has changed.
    button->style()->unpolish(button);
    button->style()->polish(button);
}
