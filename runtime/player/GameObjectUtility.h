// Game-object utilities that the application-state code uses.
#pragma once

struct MessageData;
struct MessageIdentifier;

// Delivers the message to the components of every game object that is active
// in its hierarchy, in ascending instance-ID order. The receivers are chosen
// before the first delivery: objects that receivers create are not reached,
// and those they destroy or deactivate are skipped.
void SendMessageToEveryActiveGameObject(const MessageIdentifier& message, MessageData& data);
