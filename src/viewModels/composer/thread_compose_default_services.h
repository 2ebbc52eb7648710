#pragma once

#include "viewModels/composer/thread_compose_view_model.h"

#include <memory>

class AppContext;
class FilePicker;
class PreferencesStore;

// The thread composer's services from the context: the forum implementations where the context
// holds what they need (the HTTP client and the session), else the stand-bys, which fail every
// call with their sentence, so that the page always opens. Videos go to the forum where the
// context also holds the channel configuration; polls are created over an image upload of their
// own. Images are picked with
// the context's picker, else through fallbackPicker.
ThreadComposeServices buildDefaultThreadComposeServices(AppContext& context,
                                                        std::shared_ptr<FilePicker> fallbackPicker);

// The user's preferences as the context holds them, for the composer toolbar; null without.
PreferencesStore* composerPreferences(AppContext& context);
