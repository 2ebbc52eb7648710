#include "viewModels/message/private_message_send_operation.h"

QString textForm(PrivateMessageSendOperation operation)
{
    switch (operation) {
    case PrivateMessageSendOperation::none:
        return QStringLiteral("PrivateMessageSendOperation.none");
    case PrivateMessageSendOperation::text:
        return QStringLiteral("PrivateMessageSendOperation.text");
    case PrivateMessageSendOperation::image:
        return QStringLiteral("PrivateMessageSendOperation.image");
    }
    return {};
}
