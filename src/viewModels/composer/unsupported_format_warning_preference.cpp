/*
 * Keeps one yes-or-no choice in the preferences store; a missing value reads as not dismissed, and
 * a failed write is only logged, so the caller is not told.
 */
#include "viewModels/composer/unsupported_format_warning_preference.h"

#include "userdata/preferences_store.h"

#include <QDebug>

UnsupportedFormatWarningPreference::UnsupportedFormatWarningPreference(PreferencesStore* store)
    : m_store(store)
{}

bool UnsupportedFormatWarningPreference::isDismissed() const
{
    return m_store && m_store->getBool(kKey).value_or(false);
}

void UnsupportedFormatWarningPreference::dismiss()
{
    if (m_store && !m_store->setBool(kKey, true)) {
        qWarning().noquote() << "Failed to store the format warning choice";
    }
}
