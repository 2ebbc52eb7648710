#pragma once

// Picks and reads a custom emotion catalogue file.
class EmotionConfigFileService {};
