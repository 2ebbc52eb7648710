#pragma once

// Which of the two themes the application shows.
enum class ThemeMode { system, light, dark };
