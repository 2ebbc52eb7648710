#pragma once

#include "theme/brightness.h"

// The brightness the platform asks for; light where the platform does not tell.
Brightness systemBrightness();
