#pragma once

#include <QString>

class PreferencesStore;

// Whether the user asked never to see the composer toolbar's warning about formats that the
// forum's official clients and web site may not show. Only ever set, never reset; without a
// store the warning is never dismissed and nothing is kept.
class UnsupportedFormatWarningPreference {
public:
    static inline const QString kKey =
        QStringLiteral("composer.unsupported_format_warning_dismissed");

    // The store stays with its owner, which keeps it alive as long as this.
    explicit UnsupportedFormatWarningPreference(PreferencesStore* store);

    bool isDismissed() const;
    void dismiss();

private:
    PreferencesStore* m_store;
};
