#pragma once

#include <QString>

// What a conversation is sending right now.
enum class PrivateMessageSendOperation { none, text, image };

// "PrivateMessageSendOperation." followed by the value's name.
QString textForm(PrivateMessageSendOperation operation);
