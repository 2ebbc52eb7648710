#pragma once

#include "services/composer/composer_image_upload_service.h"
#include "viewModels/composer/thread_compose_view_model.h"

#include <memory>

class AppContext;
class AppHttpClient;
class AuthSessionManager;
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

// The composers' shared builders.
// The context's image picker, else one over its file picker, else one over fallbackPicker.
std::shared_ptr<ComposerImagePickerService>
buildComposerImagePicker(AppContext& context, std::shared_ptr<FilePicker> fallbackPicker);
// The forum's upload where the context holds the client, the session and the channel
// configuration, else the stand-by. Videos are picked with the context's picker.
std::shared_ptr<ThreadVideoUploadService> buildComposerVideoUploadService(AppContext& context);
// The forum's poll creation over an image upload of its own with these options; the stand-by
// without the client or the session.
std::shared_ptr<VoteCreateService>
buildComposerVoteCreateService(AppHttpClient* client, AuthSessionManager* session,
                               VizuComposerImageUploadService::Options uploadOptions);
