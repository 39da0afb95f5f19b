// The three pools: creation order, reuse of the longest-waiting object,
// delayed release and prefab copies that send themselves back.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QorExtensions;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace HTTP.Tests
{
    public class PooledThing : MonoBehaviour {}

    public class PoolTests
    {
        [Test]
        public void ThreeMadeFourTakenAndTheFourthReused()
        {
            ComponentPool<PooledThing> pool = new ComponentPool<PooledThing>(3);
            List<PooledThing> made = new List<PooledThing>(pool.available);
            foreach (PooledThing thing in made)
                Assert.IsFalse(thing.gameObject.activeSelf);

            List<PooledThing> taken = new List<PooledThing>();
            for (int i = 0; i < 4; ++i)
                taken.Add(pool.Get());
            CollectionAssert.AreEqual(made, taken.GetRange(0, 3));
            CollectionAssert.DoesNotContain(made, taken[3]);
            foreach (PooledThing thing in taken)
                Assert.IsTrue(thing.gameObject.activeSelf);

            pool.Release(taken[3]);
            Assert.IsFalse(taken[3].gameObject.activeSelf);
            PooledThing again = pool.Get(new Vector3(1f, 2f, 3f), Quaternion.identity);
            Assert.AreSame(taken[3], again);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), again.transform.position);
            foreach (PooledThing thing in taken)
                Object.DestroyImmediateDefault(thing.gameObject);
        }

        [Test]
        public void AMemberDestroyedWhileWaitingIsPassedOver()
        {
            ComponentPool<PooledThing> things = new ComponentPool<PooledThing>(2);
            PooledThing kept = things.available[1];
            Object.DestroyImmediateDefault(things.available[0].gameObject);
            Assert.AreSame(kept, things.Get());
            Assert.IsTrue(kept.gameObject.activeSelf);
            CollectionAssert.IsEmpty(things.available);

            GameObject prefab = new GameObject("prefab");
            PrefabPool copies = new PrefabPool(prefab, 2);
            GameObject keptCopy = copies.available[1];
            Object.DestroyImmediateDefault(copies.available[0]);
            Assert.AreSame(keptCopy, copies.Get());
            Assert.IsTrue(keptCopy.activeSelf);
            CollectionAssert.IsEmpty(copies.available);

            Object.DestroyImmediateDefault(kept.gameObject);
            Object.DestroyImmediateDefault(keptCopy);
            Object.DestroyImmediateDefault(prefab);
        }

        // One object released twice must not be handed to two takers.
        [Test]
        public void AnObjectReleasedTwiceWaitsOnce()
        {
            ComponentPool<PooledThing> things = new ComponentPool<PooledThing>(0);
            PooledThing thing = things.Get();
            things.Release(thing);
            things.Release(thing);
            CollectionAssert.AreEqual(new[] { thing }, things.available);

            Pool<List<int>> lists = new Pool<List<int>>(0);
            List<int> list = lists.Get();
            lists.Release(list);
            lists.Release(list);
            Assert.AreEqual(1, lists.available.Count);

            GameObject prefab = new GameObject("prefab");
            PrefabPool copies = new PrefabPool(prefab, 0);
            GameObject copy = copies.Get();
            copies.Release(copy);
            copy.GetComponent<PoolMember>().ReturnToPool();
            CollectionAssert.AreEqual(new[] { copy }, copies.available);

            Object.DestroyImmediateDefault(thing.gameObject);
            Object.DestroyImmediateDefault(copy);
            Object.DestroyImmediateDefault(prefab);
        }

        [Test]
        public void ADelayedReleaseCallsBackAfterTheObjectIsBack()
        {
            ComponentPool<PooledThing> pool = new ComponentPool<PooledThing>(0);
            PooledThing thing = pool.Get();
            PooledThing inCallback = null;
            pool.ReleaseAfter(thing, 0.5f, () => inCallback = pool.Get());
            TestEngine.Frames(1, 0.25);
            Assert.IsNull(inCallback);
            TestEngine.Frames(2, 0.25);
            Assert.AreSame(thing, inCallback);
            Object.DestroyImmediateDefault(thing.gameObject);
        }

        [Test]
        public void PlainObjectsAreReusedOldestFirst()
        {
            Pool<List<int>> pool = new Pool<List<int>>(2);
            List<int> first = pool.Get(), second = pool.Get(), third = pool.Get();
            Assert.AreNotSame(first, third);
            pool.Release(second);
            pool.Release(first);
            Assert.AreSame(second, pool.Get());
        }

        [Test]
        public void APrefabCopyCarriesAMemberThatReturnsIt()
        {
            GameObject prefab = new GameObject("prefab", typeof(PooledThing));
            PrefabPool pool = new PrefabPool(prefab, 1);
            GameObject waiting = pool.available[0];
            Assert.IsFalse(waiting.activeSelf);
            Assert.AreSame(waiting, pool.Get());
            Assert.IsTrue(waiting.activeSelf);

            // Empty now: a new copy, active like its prefab, that finds its way back.
            GameObject copy = pool.Get(new Vector3(0f, 1f, 0f), Quaternion.identity);
            Assert.AreNotSame(prefab, copy);
            Assert.IsTrue(copy.activeSelf);
            Assert.IsTrue(copy.GetComponent<PooledThing>() != null);
            PoolMember member = copy.GetComponent<PoolMember>();
            Assert.AreSame(pool, member.pool);
            member.ReturnToPool();
            Assert.IsFalse(copy.activeSelf);
            CollectionAssert.AreEqual(new[] { copy }, pool.available);
            Object.DestroyImmediateDefault(waiting);
            Object.DestroyImmediateDefault(copy);

            // Only game objects are copied: nothing is made from a component.
            int before = Object.FindObjectsOfType(typeof(PooledThing)).Length;
            Assert.Throws<NullReferenceException>(() => new PrefabPool(prefab.GetComponent<PooledThing>(), 1));
            Assert.AreEqual(before, Object.FindObjectsOfType(typeof(PooledThing)).Length);
            Object.DestroyImmediateDefault(prefab);
        }
    }
}
