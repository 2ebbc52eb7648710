#pragma once

// Turns the session and the profile into the current user's identity.
class CurrentUserIdentityResolver {};
