// The kit's stream thread: decodes every live stream ahead of the mixer. It
// runs while at least one stream exists and ends with the last.
#pragma once

namespace qaudio::detail
{
class KitSound;

void StreamThreadAdd(KitSound* stream);
// Returns once the thread no longer touches the stream.
void StreamThreadRemove(KitSound* stream);
// Wakes the thread (a pull made room, a seek is waiting).
void StreamThreadWake();
} // namespace qaudio::detail
