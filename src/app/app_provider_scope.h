#pragma once

class AppContext;
class AppSettingsViewModel;
class PreferencesStore;
struct AppServices;
struct AppSession;

// Publishes the session, the services and the app-wide view models, in their fixed order.
void populateAppContext(AppContext& context, AppSession& session, AppServices& services,
                        AppSettingsViewModel& settings, PreferencesStore& preferences);
