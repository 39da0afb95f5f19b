// The fixture component's stored form, in a file of its own: a pass that
// compiles only some of the animator binding tests still links it.
#include "runtime/animation/tests/AnimatorBindingsFixture.h"
#include "runtime/scene/transfer/TransferPasses.h"

QORTA_IMPLEMENT_OBJECT_SERIALIZE(DrivenFields)
