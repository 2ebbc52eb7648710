#pragma once

#include "theme/color/brightness.h"

// The brightness the platform asks for; light where the platform does not tell.
Brightness systemBrightness();
