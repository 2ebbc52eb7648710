/*
 * Emits changed() only until dispose() sets a flag that is never reset.
 */
#include "utils/change_notifier.h"

ChangeNotifier::ChangeNotifier(QObject* parent)
    : QObject(parent)
{}

void ChangeNotifier::dispose()
{
    m_disposed = true;
}

void ChangeNotifier::notifyListeners()
{
    if (!m_disposed) {
        Q_EMIT changed();
    }
}
