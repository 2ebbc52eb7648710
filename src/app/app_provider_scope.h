#pragma once

class AppContext;
class AppSettingsViewModel;
class FirstFrame;
class PreferencesStore;
struct AppServices;
struct AppSession;

// Publishes the session, the services and the app-wide view models, in their fixed order. What
// start-up sends to the forum for them (the profile's and the badges' refreshes, the video
// upload configuration) waits for the window's first frame.
void populateAppContext(AppContext& context, AppSession& session, AppServices& services,
                        AppSettingsViewModel& settings, PreferencesStore& preferences,
                        FirstFrame& firstFrame);
