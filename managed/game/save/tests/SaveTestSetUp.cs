// The save tests run without the start-up prefab: every test assembly run
// counts as set up, and tests of the set-up itself lower the flag.
using NUnit.Framework;

namespace SaveTests
{
    [SetUpFixture]
    public class SaveTestSetUp
    {
        [SetUp]
        public void MarkInitialised() { Tolq.initialised = true; }
    }
}
