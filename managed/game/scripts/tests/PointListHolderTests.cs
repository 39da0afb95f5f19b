// The point-list holder in its own assembly: two empty lists from the start
// (a scene that stores none leaves them empty, never null) and its one
// virtual operation.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace GameScripts.Tests
{
    [TestFixture]
    public class PointListHolderTests
    {
        [Test]
        public void TheListsStartEmptyAndHoldPoints()
        {
            PointListHolder holder = TestEngine.AddScript<PointListHolder>("Points");
            try
            {
                Assert.AreEqual("PointLists", typeof(PointListHolder).Assembly.GetName().Name);
                Assert.IsNotNull(holder.points1);
                Assert.IsNotNull(holder.points2);
                Assert.AreEqual(0, holder.points1.Count + holder.points2.Count);
                Assert.AreNotSame(holder.points1, holder.points2);
                holder.points1.Add(new Vector2(1.5f, -2f));
                holder.Main();
                Assert.AreEqual(new Vector2(1.5f, -2f), holder.points1[0]);
                Assert.IsTrue(typeof(PointListHolder).GetMethod("Main").IsVirtual);
            }
            finally
            {
                QortaEngine.Object.DestroyImmediateDefault(holder.gameObject);
            }
        }
    }
}
