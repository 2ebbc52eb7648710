#pragma once

class QAbstractButton;

// The Material 3 button kinds that the application style sheet draws.
enum class ButtonVariant { filled, tonal, outlined, text, errorOutlined };

// Marks a push or tool button so that the style sheet gives it that look.
void setButtonVariant(QAbstractButton* button, ButtonVariant variant);
