// How many times an object left the instance-ID map (or the map was made or
// dropped). Callers that keep object pointers beside their IDs recheck them
// only when the count moved: while it stands still, every ID still names the
// object it named at the last check, since an entry is never replaced in place.
#pragma once

#include <cstdint>

uint64_t ObjectMapRemovalCount();
