// The automatic layout over rectangle trees built in code: the size resolution,
// where a mark's rebuild is rooted and what its passes visit, the row, column
// and grid placements, hints, the self-sizing components and the canvas scale
// controller. Layouts run through the canvases' will-render event.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace QortaEngine.UI.Tests
{
    // Reports fixed sizes; logs its measures as "<name> measure w|h".
    public class FixedElement : MonoBehaviour, ILayoutElement
    {
        public float minW = -1f, prefW = -1f, flexW = -1f, minH = -1f, prefH = -1f, flexH = -1f;
        public int rank;
        public void MeasureWidth() { EventLog.lines.Add(name + " measure w"); }
        public void MeasureHeight() { EventLog.lines.Add(name + " measure h"); }
        public float minimumWidth { get { return minW; } }
        public float preferredWidth { get { return prefW; } }
        public float flexibleWidth { get { return flexW; } }
        public float minimumHeight { get { return minH; } }
        public float preferredHeight { get { return prefH; } }
        public float flexibleHeight { get { return flexH; } }
        public int layoutRank { get { return rank; } }
    }

    // A container that places nothing and logs its applies as "<name> apply w|h".
    public class LoggingContainer : MonoBehaviour, ILayoutContainer
    {
        public void ApplyWidth() { EventLog.lines.Add(name + " apply w"); }
        public void ApplyHeight() { EventLog.lines.Add(name + " apply h"); }
    }

    public class LayoutScene
    {
        public readonly GraphicScene scene = new GraphicScene();

        public RectTransform Node(string name, RectTransform parent, float width, float height)
        {
            GameObject go = scene.Rect(name, parent != null ? parent.gameObject : null, 0f, 0f, width, height);
            return go.GetComponent<RectTransform>();
        }

        public RectTransform Child(RectTransform parent, string name, float prefW, float prefH, float minW = -1f, float minH = -1f)
        {
            RectTransform rect = Node(name, parent, 10f, 10f);
            LayoutHints hints = rect.gameObject.AddComponent<LayoutHints>();
            hints.preferredWidth = prefW;
            hints.preferredHeight = prefH;
            hints.minimumWidth = minW;
            hints.minimumHeight = minH;
            return rect;
        }

        public void Rebuild() { scene.Rebuild(); }

        public void TearDown()
        {
            scene.TearDown();
            EventLog.lines.Clear();
        }

        // Where a child sits inside its parent, measured from the parent's left and top edges.
        public static float Left(RectTransform child)
        {
            RectTransform parent = (RectTransform)child.parent;
            return child.anchorMin.x * parent.rect.width + child.anchoredPosition.x - child.rect.width * child.pivot.x;
        }

        public static float Top(RectTransform child)
        {
            RectTransform parent = (RectTransform)child.parent;
            float topFromBottom = child.anchorMin.y * parent.rect.height + child.anchoredPosition.y + child.rect.height * (1f - child.pivot.y);
            return parent.rect.height - topFromBottom;
        }
    }

    [TestFixture]
    public class LayoutQueryAndRebuildTests
    {
        LayoutScene s;

        [SetUp]
        public void Make() { s = new LayoutScene(); EventLog.lines.Clear(); }

        [TearDown]
        public void Clear() { s.TearDown(); }

        FixedElement Element(RectTransform rect, int rank, float prefW, float minW = -1f)
        {
            FixedElement e = rect.gameObject.AddComponent<FixedElement>();
            e.rank = rank;
            e.prefW = prefW;
            e.minW = minW;
            return e;
        }

        [Test]
        public void RanksBeatValuesAndLargestValueWinsWithinARank()
        {
            RectTransform rect = s.Node("R", null, 10f, 10f);
            Assert.AreEqual(0f, LayoutQuery.QueryPreferredWidth(rect), "no elements");
            Assert.AreEqual(0f, LayoutQuery.QueryFlexible(rect, 1));
            Element(rect, 1, -1f);
            Assert.AreEqual(0f, LayoutQuery.QueryPreferredWidth(rect), "-1 is no opinion");
            Element(rect, 1, 50f);
            FixedElement eighty = Element(rect, 1, 80f);
            ILayoutElement source;
            Assert.AreEqual(80f, LayoutQuery.ResolveProperty(rect, e => e.preferredWidth, 0f, out source));
            Assert.AreSame(eighty, source);
            FixedElement ranked = Element(rect, 2, 10f);
            Assert.AreEqual(10f, LayoutQuery.QueryPreferred(rect, 0), "rank 2 wins with a smaller value");
            ranked.enabled = false;
            Assert.AreEqual(80f, LayoutQuery.QueryPreferred(rect, 0), "a disabled element is ignored");
            Element(rect, 1, 60f, 100f);
            Assert.AreEqual(100f, LayoutQuery.QueryPreferredWidth(rect), "preferred never below the minimum");
            Assert.AreEqual(100f, LayoutQuery.QueryMinimum(rect, 0));
            float min, pref, flex;
            LayoutQuery.QueryAxis(rect, 0, out min, out pref, out flex);
            Assert.AreEqual(new[] { 100f, 100f, 0f }, new[] { min, pref, flex }, "one walk answers as the three queries");
            ranked.enabled = true;
            ranked.flexW = 3f;
            LayoutQuery.QueryAxis(rect, 0, out min, out pref, out flex);
            Assert.AreEqual(new[] { LayoutQuery.QueryMinimum(rect, 0), LayoutQuery.QueryPreferred(rect, 0), LayoutQuery.QueryFlexible(rect, 0) },
                new[] { min, pref, flex });
            Assert.AreEqual(3f, flex, "rank 2 answers the flexible width");
        }

        [Test]
        public void AbsentRectanglesGiveZeroAndNoSource()
        {
            RectTransform rect = s.Node("R", null, 10f, 10f);
            Element(rect, 0, 40f);
            Object.DestroyImmediateDefault(rect.gameObject);
            ILayoutElement source;
            Assert.AreEqual(0f, LayoutQuery.ResolveProperty(rect, e => e.preferredWidth, 5f, out source));
            Assert.IsNull(source);
            Assert.AreEqual(0f, LayoutQuery.QueryPreferredHeight(null));
        }

        [Test]
        public void MarksRootAtTheTopOfAnUnbrokenContainerChain()
        {
            RectTransform top = s.Node("Top", null, 100f, 100f);
            RectTransform grand = s.Node("Grand", top, 100f, 100f);
            RectTransform parent = s.Node("Parent", grand, 100f, 100f);
            RectTransform leaf = s.Node("Leaf", parent, 10f, 10f);
            grand.gameObject.AddComponent<LoggingContainer>();
            LoggingContainer middle = parent.gameObject.AddComponent<LoggingContainer>();
            s.Rebuild();
            EventLog.lines.Clear();

            LayoutRebuildJob.MarkForRebuild(leaf);
            LayoutRebuildJob.MarkForRebuild(leaf);
            s.Rebuild();
            Assert.AreEqual("Grand apply w, Parent apply w, Grand apply h, Parent apply h", EventLog.Joined(),
                "one job rooted at the grandparent");

            EventLog.lines.Clear();
            middle.enabled = false;
            s.Rebuild();
            EventLog.lines.Clear();
            LayoutRebuildJob.MarkForRebuild(leaf);
            s.Rebuild();
            Assert.AreEqual("", EventLog.Joined(), "a disabled container breaks the chain; the leaf has no applier");

            leaf.gameObject.AddComponent<LoggingContainer>();
            s.Rebuild();
            EventLog.lines.Clear();
            LayoutRebuildJob.MarkForRebuild(leaf);
            s.Rebuild();
            Assert.AreEqual("Leaf apply w, Leaf apply h", EventLog.Joined(), "an applier is its own root");
        }

        [Test]
        public void AReapplyRequestFromTheEngineRunsTheLayoutAgain()
        {
            RectTransform rect = s.Node("Driven", null, 10f, 10f);
            rect.gameObject.AddComponent<LoggingContainer>();
            LayoutRebuildJob.QueueRootRebuild(rect);
            s.Rebuild();
            EventLog.lines.Clear();
            typeof(RectTransform).GetMethod("SendReapplyDrivenProperties",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static).Invoke(null, new object[] { rect });
            s.Rebuild();
            Assert.AreEqual("Driven apply w, Driven apply h", EventLog.Joined());
        }

        [Test]
        public void PassesStopBelowRectanglesWithoutElementsOrAppliers()
        {
            RectTransform root = s.Node("Root", null, 100f, 100f);
            RectTransform bare = s.Node("Bare", root, 10f, 10f);
            RectTransform below = s.Node("Below", bare, 10f, 10f);
            RectTransform measured = s.Node("Measured", root, 10f, 10f);
            root.gameObject.AddComponent<LoggingContainer>();
            Element(root, 0, 1f);
            Element(below, 0, 1f);
            Element(measured, 0, 1f);
            s.Rebuild();
            EventLog.lines.Clear();

            LayoutRebuildJob job = new LayoutRebuildJob(root);
            job.RebuildForStage(RebuildStage.PostLayoutStage);
            Assert.AreEqual("", EventLog.Joined(), "only the layout stage runs passes");
            job.RebuildForStage(RebuildStage.LayoutStage);
            Assert.AreEqual("Measured measure w, Root measure w, Root apply w, Measured measure h, Root measure h, Root apply h",
                EventLog.Joined(), "children measured first; nothing below a bare child");
            Assert.IsTrue(job.Equals(new LayoutRebuildJob(root)));
            Assert.IsFalse(job.IsElementDestroyed());
        }
    }

    [TestFixture]
    public class LinearAndGridLayoutTests
    {
        LayoutScene s;

        [SetUp]
        public void Make() { s = new LayoutScene(); EventLog.lines.Clear(); }

        [TearDown]
        public void Clear() { s.TearDown(); }

        RowLayout Row(float width, float height, out RectTransform a, out RectTransform b)
        {
            RectTransform rect = s.Node("Row", null, width, height);
            RowLayout row = rect.gameObject.AddComponent<RowLayout>();
            row.expandChildWidth = false;
            row.expandChildHeight = false;
            row.spacing = 10f;
            a = s.Child(rect, "A", 50f, 30f, 20f);
            b = s.Child(rect, "B", 100f, 30f, 40f);
            return row;
        }

        struct RowCase
        {
            public float width;
            public int placement;
            public bool expand;
            public float aLeft, aWidth, bLeft, bWidth;
        }

        [Test]
        public void RowPlacesChildrenByMinimumPreferredAndFlexibleSizes()
        {
            RowCase[] cases =
            {
                new RowCase { width = 300f, placement = 0, aLeft = 0f, aWidth = 50f, bLeft = 60f, bWidth = 100f },
                new RowCase { width = 300f, placement = 1, aLeft = 70f, aWidth = 50f, bLeft = 130f, bWidth = 100f },
                new RowCase { width = 300f, expand = true, aLeft = 0f, aWidth = 120f, bLeft = 130f, bWidth = 170f },
                // Half way from the total minimum 70 to the preferred 160.
                new RowCase { width = 115f, aLeft = 0f, aWidth = 35f, bLeft = 45f, bWidth = 70f },
                new RowCase { width = 50f, aLeft = 0f, aWidth = 20f, bLeft = 30f, bWidth = 40f },
            };
            foreach (RowCase c in cases)
            {
                RectTransform a, b;
                RowLayout row = Row(c.width, 80f, out a, out b);
                row.childPlacement = c.placement;
                row.expandChildWidth = c.expand;
                s.Rebuild();
                string what = "width " + c.width + " placement " + c.placement + " expand " + c.expand;
                Assert.AreEqual(c.aLeft, LayoutScene.Left(a), 1e-3f, what);
                Assert.AreEqual(c.aWidth, a.rect.width, 1e-3f, what);
                Assert.AreEqual(c.bLeft, LayoutScene.Left(b), 1e-3f, what);
                Assert.AreEqual(c.bWidth, b.rect.width, 1e-3f, what);
                Assert.AreEqual(30f, a.rect.height, 1e-3f, "a stiff child keeps its preferred height across");
                Object.DestroyImmediateDefault(row.gameObject);
            }
        }

        [Test]
        public void CrossAxisFillsForFlexibleChildrenAndColumnsStackDown()
        {
            RectTransform a, b;
            RowLayout row = Row(300f, 80f, out a, out b);
            row.expandChildHeight = true;
            row.childPlacement = 3;
            s.Rebuild();
            Assert.AreEqual(80f, a.rect.height, 1e-3f);
            Assert.AreEqual(0f, LayoutScene.Top(a), 1e-3f);

            row.spacing = float.NaN;
            row.expandChildWidth = false;
            s.Rebuild();
            Assert.AreEqual(50f, LayoutScene.Left(b), 1e-3f, "a NaN spacing counts as none");

            RectTransform rect = s.Node("Column", null, 100f, 200f);
            ColumnLayout column = rect.gameObject.AddComponent<ColumnLayout>();
            column.expandChildHeight = false;
            column.expandChildWidth = false;
            column.margins = new RectOffset(4, 6, 5, 0);
            RectTransform c0 = s.Child(rect, "C0", 40f, 20f);
            RectTransform c1 = s.Child(rect, "C1", 40f, 30f);
            s.Rebuild();
            Assert.AreEqual(5f, LayoutScene.Top(c0), 1e-3f);
            Assert.AreEqual(25f, LayoutScene.Top(c1), 1e-3f);
            Assert.AreEqual(4f, LayoutScene.Left(c1), 1e-3f);
            Assert.AreEqual(55f, column.preferredHeight, 1e-3f);
            Assert.AreEqual(50f, column.preferredWidth, 1e-3f);
        }

        [Test]
        public void ChildrenTakingPartAndEmptyTotals()
        {
            RectTransform rect = s.Node("Row", null, 200f, 50f);
            RowLayout row = rect.gameObject.AddComponent<RowLayout>();
            row.margins = new RectOffset(5, 7, 3, 1);
            s.Rebuild();
            Assert.AreEqual(12f, row.minimumWidth);
            Assert.AreEqual(12f, row.preferredWidth);
            Assert.AreEqual(4f, row.preferredHeight);
            Assert.AreEqual(0f, row.flexibleWidth);

            RectTransform kept = s.Child(rect, "Kept", 10f, 10f);
            RectTransform hidden = s.Child(rect, "Hidden", 10f, 10f);
            hidden.gameObject.SetActive(false);
            RectTransform excluded = s.Child(rect, "Excluded", 10f, 10f);
            excluded.FindComponentTyped<LayoutHints>().excludeFromLayout = true;
            s.Rebuild();
            CollectionAssert.AreEqual(new[] { kept }, row.layoutChildren);

            row.margins = new RectOffset();
            var cases = new[] { new { code = 4, required = 100f, start = 50f }, new { code = 8, required = 100f, start = 100f },
                                new { code = 2, required = 300f, start = -100f } };
            foreach (var c in cases)
            {
                row.childPlacement = c.code;
                Assert.AreEqual(c.start, row.AlignedStart(0, c.required), 1e-4f, "code " + c.code);
            }
        }

        GridLayout Grid(float width, float height, int children, out List<RectTransform> cells)
        {
            RectTransform rect = s.Node("Grid", null, width, height);
            GridLayout grid = rect.gameObject.AddComponent<GridLayout>();
            cells = new List<RectTransform>();
            for (int i = 0; i < children; ++i)
                cells.Add(s.Node("Cell" + i, rect, 1f, 1f));
            return grid;
        }

        [Test]
        public void GridCountsColumnsAndRows()
        {
            List<RectTransform> cells;
            GridLayout grid = Grid(300f, 300f, 5, out cells);
            s.Rebuild();
            Assert.AreEqual(300f, grid.preferredWidth, 1e-3f, "ceil(sqrt 5) columns");
            cells.Add(s.Node("Cell5", grid.FindComponentTyped<RectTransform>(), 1f, 1f));
            Assert.AreEqual(100f, grid.minimumWidth, 1e-3f);
            Assert.AreEqual(new Vector2(100f, 100f), cells[4].rect.size);

            grid.countRule = GridCountRule.FixedColumnCount;
            grid.fixedCount = 3;
            s.Rebuild();
            Assert.AreEqual(200f, grid.preferredHeight, 1e-3f, "6 children: 2 rows");
            cells.Add(s.Node("Cell6", grid.FindComponentTyped<RectTransform>(), 1f, 1f));
            s.Rebuild();
            Assert.AreEqual(300f, grid.preferredHeight, 1e-3f, "7 children: 3 rows");

            grid.fixedCount = 0;
            s.Rebuild();
            Assert.AreEqual(100f, grid.preferredWidth, 1e-3f, "a fixed count below 1 counts as 1");
            Assert.AreEqual(700f, grid.preferredHeight, 1e-3f);
            Assert.AreEqual(600f, LayoutScene.Top(cells[6]), 1e-3f);
            grid.countRule = GridCountRule.FixedRowCount;
            grid.fixedCount = -4;
            s.Rebuild();
            Assert.AreEqual(700f, grid.preferredWidth, 1e-3f);
        }

        static bool Finite(Rect r)
        {
            float sum = r.x + r.y + r.width + r.height;
            return !float.IsNaN(sum) && !float.IsInfinity(sum);
        }

        // Spacings and cell sizes that are not numbers or endless count as 0:
        // every child keeps a finite rect, which taps can reach.
        [Test]
        public void EndlessOrNaNSpacingsAndCellSizesGiveFiniteRects()
        {
            foreach (float spacing in new[] { float.PositiveInfinity, float.NegativeInfinity, float.NaN })
            {
                RectTransform a, b;
                RowLayout row = Row(300f, 80f, out a, out b);
                row.spacing = spacing;
                s.Rebuild();
                string what = "row spacing " + spacing;
                Assert.IsTrue(Finite(a.rect) && Finite(b.rect), what);
                Assert.AreEqual(50f, LayoutScene.Left(b), 1e-3f, what + " counts as none");
                Assert.AreEqual(150f, row.preferredWidth, 1e-3f, what);
                Object.DestroyImmediateDefault(row.gameObject);
            }
            var grids = new[] {
                new { cell = new Vector2(float.NaN, float.NaN), spacing = Vector2.zero },
                new { cell = new Vector2(float.PositiveInfinity, 10f), spacing = Vector2.zero },
                new { cell = new Vector2(10f, 10f), spacing = new Vector2(float.PositiveInfinity, float.NaN) },
                new { cell = new Vector2(10f, float.NegativeInfinity), spacing = new Vector2(float.NaN, 2f) },
            };
            foreach (var g in grids)
            {
                List<RectTransform> cells;
                GridLayout grid = Grid(300f, 300f, 3, out cells);
                grid.cellSize = g.cell;
                grid.cellSpacing = g.spacing;
                s.Rebuild();
                string what = "cell " + g.cell + " spacing " + g.spacing;
                foreach (RectTransform cell in cells)
                    Assert.IsTrue(Finite(cell.rect) && !float.IsNaN(LayoutScene.Left(cell) + LayoutScene.Top(cell)), what);
                Assert.IsFalse(float.IsNaN(grid.preferredWidth + grid.preferredHeight), what);
                Object.DestroyImmediateDefault(grid.gameObject);
            }
        }

        // An endless or NaN hint counts as no hint: the row places both
        // children as if the hint were unset, never at NaN.
        [Test]
        public void EndlessOrNaNChildHintsCountAsNoHint()
        {
            var cases = new[] {
                // No preferred width: B's minimum 40 serves.
                new { hint = "preferredWidth", value = float.PositiveInfinity, aWidth = 50f, bLeft = 60f, bWidth = 40f },
                new { hint = "preferredWidth", value = float.NaN, aWidth = 50f, bLeft = 60f, bWidth = 40f },
                // No minimum: B still gets its preferred 100 in a wide row.
                new { hint = "minimumWidth", value = float.PositiveInfinity, aWidth = 50f, bLeft = 60f, bWidth = 100f },
                new { hint = "minimumWidth", value = float.NegativeInfinity, aWidth = 50f, bLeft = 60f, bWidth = 100f },
                // No flexibility: the surplus stays unshared.
                new { hint = "flexibleWidth", value = float.PositiveInfinity, aWidth = 50f, bLeft = 60f, bWidth = 100f },
                new { hint = "flexibleWidth", value = float.NaN, aWidth = 50f, bLeft = 60f, bWidth = 100f },
            };
            foreach (var c in cases)
            {
                RectTransform a, b;
                RowLayout row = Row(300f, 80f, out a, out b);
                LayoutHints hints = b.gameObject.GetComponent<LayoutHints>();
                if (c.hint == "preferredWidth")
                    hints.preferredWidth = c.value;
                else if (c.hint == "minimumWidth")
                    hints.minimumWidth = c.value;
                else
                    hints.flexibleWidth = c.value;
                s.Rebuild();
                string what = "B's " + c.hint + " " + c.value;
                Assert.IsTrue(Finite(a.rect) && Finite(b.rect), what + " gives finite rects");
                Assert.AreEqual(0f, LayoutScene.Left(a), 1e-3f, what);
                Assert.AreEqual(c.aWidth, a.rect.width, 1e-3f, what);
                Assert.AreEqual(c.bLeft, LayoutScene.Left(b), 1e-3f, what);
                Assert.AreEqual(c.bWidth, b.rect.width, 1e-3f, what);
                Assert.IsTrue(row.preferredWidth <= float.MaxValue && row.flexibleWidth <= float.MaxValue, what + ": the row's own sizes stay finite");
                Assert.AreEqual(c.bWidth, LayoutQuery.QueryPreferredWidth(b), 1e-3f, what + ": the query agrees");
                Object.DestroyImmediateDefault(row.gameObject);
            }
        }

        [Test]
        public void GridsOfEmptyOrUnmeasurableCellsFitOneColumn()
        {
            var cases = new[] { new { cell = Vector2.zero, spacing = Vector2.zero }, new { cell = new Vector2(float.NaN, 10f), spacing = Vector2.zero },
                                new { cell = new Vector2(10f, 10f), spacing = new Vector2(-10f, 0f) } };
            foreach (var c in cases)
            {
                List<RectTransform> cells;
                GridLayout grid = Grid(300f, 300f, 3, out cells);
                grid.cellSize = c.cell;
                grid.cellSpacing = c.spacing;
                // Run directly: a fault here would reach the test instead of the registry's log.
                new LayoutRebuildJob(grid.FindComponentTyped<RectTransform>()).RebuildForStage(RebuildStage.LayoutStage);
                Assert.AreEqual(c.cell.y * 3f, grid.preferredHeight, 1e-3f, "cell " + c.cell + " spacing " + c.spacing + ": one column");
                Object.DestroyImmediateDefault(grid.gameObject);
            }
        }

        [Test]
        public void GridPlacesCellsByFitCornerAndAlignment()
        {
            var fits = new[] { new { width = 320f, columns = 3 }, new { width = 319f, columns = 2 } };
            foreach (var f in fits)
            {
                List<RectTransform> cells;
                GridLayout grid = Grid(f.width, 400f, 4, out cells);
                grid.cellSpacing = new Vector2(10f, 10f);
                s.Rebuild();
                RectTransform firstOfSecondRow = cells[f.columns];
                Assert.AreEqual(0f, LayoutScene.Left(firstOfSecondRow), 1e-3f, "width " + f.width);
                Assert.AreEqual(110f, LayoutScene.Top(firstOfSecondRow), 1e-3f, "width " + f.width);
                Object.DestroyImmediateDefault(grid.gameObject);
            }

            List<RectTransform> corner;
            GridLayout lowerRight = Grid(300f, 300f, 5, out corner);
            lowerRight.originCorner = GridCorner.LowerRight;
            s.Rebuild();
            Assert.AreEqual(200f, LayoutScene.Left(corner[0]), 1e-3f);
            Assert.AreEqual(100f, LayoutScene.Top(corner[0]), 1e-3f, "the used block is two rows high");
            Assert.AreEqual(100f, LayoutScene.Left(corner[1]), 1e-3f, "fills leftwards");
            Object.DestroyImmediateDefault(lowerRight.gameObject);

            List<RectTransform> one;
            GridLayout centred = Grid(300f, 300f, 1, out one);
            centred.childPlacement = 4;
            s.Rebuild();
            Assert.AreEqual(100f, LayoutScene.Left(one[0]), 1e-3f);
            Assert.AreEqual(100f, LayoutScene.Top(one[0]), 1e-3f);
            Object.DestroyImmediateDefault(centred.gameObject);

            List<RectTransform> none;
            GridLayout empty = Grid(300f, 300f, 0, out none);
            empty.margins = new RectOffset(3, 5, 0, 0);
            empty.cellSpacing = new Vector2(4f, 0f);
            s.Rebuild();
            Assert.AreEqual(108f, LayoutQuery.QueryPreferredWidth(empty.FindComponentTyped<RectTransform>()), 1e-3f,
                "the larger of one column and none");
        }
    }

    [TestFixture]
    public class LayoutHintsAndSelfSizingTests
    {
        LayoutScene s;

        [SetUp]
        public void Make() { s = new LayoutScene(); EventLog.lines.Clear(); }

        [TearDown]
        public void Clear() { s.TearDown(); }

        [Test]
        public void HintsOverrideLowerRanks()
        {
            RectTransform rect = s.Node("R", null, 10f, 10f);
            FixedElement other = rect.gameObject.AddComponent<FixedElement>();
            other.prefW = 80f;
            LayoutHints hints = rect.gameObject.AddComponent<LayoutHints>();
            var cases = new[] { new { hint = 120f, result = 120f }, new { hint = -1f, result = 80f }, new { hint = 50f, result = 50f } };
            foreach (var c in cases)
            {
                hints.preferredWidth = c.hint;
                Assert.AreEqual(c.result, LayoutQuery.QueryPreferredWidth(rect), "hint " + c.hint);
            }
        }

        [Test]
        public void ContentSizeDriverSetsTheReportedSize()
        {
            RectTransform parent = s.Node("P", null, 400f, 400f);
            RectTransform rect = s.Node("R", parent, 10f, 30f);
            rect.anchorMin = new Vector2(0.25f, 0f);
            rect.anchorMax = new Vector2(0.5f, 0f);
            FixedElement element = rect.gameObject.AddComponent<FixedElement>();
            element.prefW = 240f;
            element.prefH = 60f;
            ContentSizeDriver driver = rect.gameObject.AddComponent<ContentSizeDriver>();
            driver.widthRule = FitRule.PreferredSize;
            s.Rebuild();
            Assert.AreEqual(240f, rect.rect.width, 1e-3f);
            Assert.AreEqual(30f, rect.rect.height, 1e-3f, "rule 0 leaves the height");
            Assert.AreEqual(0.25f, rect.anchorMin.x, "anchors unchanged");
        }

        [Test]
        public void AspectKeeperDerivesFitsAndCovers()
        {
            RectTransform parent = s.Node("P", null, 400f, 200f);
            RectTransform rect = s.Node("R", parent, 300f, 10f);
            AspectKeeper keeper = rect.gameObject.AddComponent<AspectKeeper>();
            keeper.ratio = 2f;
            keeper.fitMode = AspectFitMode.WidthDrivesHeight;
            Assert.AreEqual(150f, rect.rect.height, 1e-3f);

            keeper.ratio = 1f;
            var cases = new[] { new { mode = AspectFitMode.FitInsideParent, size = new Vector2(200f, 200f) },
                                new { mode = AspectFitMode.CoverParent, size = new Vector2(400f, 400f) } };
            foreach (var c in cases)
            {
                keeper.fitMode = c.mode;
                Assert.AreEqual(c.size, rect.rect.size, c.mode.ToString());
            }

            keeper.enabled = false;
            rect.sizeDelta = new Vector2(7f, 9f);
            Assert.AreEqual(new Vector2(7f, 9f), rect.sizeDelta, "a disabled keeper does nothing");
            keeper.enabled = true;
            keeper.ratio = 0f;
            Assert.AreEqual(new Vector2(0f, 200f), rect.sizeDelta, "a ratio of 0 leaves the size as it was");
            keeper.ratio = float.NaN;
            Assert.AreEqual(new Vector2(0f, 200f), rect.sizeDelta, "and so does NaN");

            RectTransform lone = s.Node("Lone", null, 50f, 50f);
            lone.SetParent(null, false);
            AspectKeeper loneKeeper = lone.gameObject.AddComponent<AspectKeeper>();
            loneKeeper.fitMode = AspectFitMode.FitInsideParent;
            Assert.AreEqual(Vector2.zero, lone.sizeDelta, "no parent: a parent size of 0");
        }
    }

    [TestFixture]
    public class CanvasScaleControllerTests
    {
        GraphicScene scene;
        int oldWidth, oldHeight;

        [SetUp]
        public void Make() { scene = new GraphicScene(); }

        [TearDown]
        public void Clear()
        {
            int w, h;
            TestEngine.SetScreenSize(oldWidth, oldHeight, out w, out h);
            scene.TearDown();
        }

        CanvasScaleController Controller(int width, int height)
        {
            int w, h;
            TestEngine.SetScreenSize(width, height, out w, out h);
            if (oldWidth == 0)
            {
                oldWidth = w;
                oldHeight = h;
            }
            CanvasScaleController controller = scene.canvas.gameObject.AddComponent<CanvasScaleController>();
            controller.enabled = false;
            return controller;
        }

        float ScaleAfterEnable(CanvasScaleController controller)
        {
            controller.enabled = false;
            controller.enabled = true;
            return scene.canvas.scaleFactor;
        }

        [Test]
        public void ScreenSizeRules()
        {
            CanvasScaleController c = Controller(1600, 1200);
            c.scaleMode = CanvasScaleMode.ScaleWithTheScreenSize;
            c.matchBlend = 0.7f;
            Assert.AreEqual(2f, ScaleAfterEnable(c), 1e-5f, "1600 x 1200 over 800 x 600");
            int w, h;
            TestEngine.SetScreenSize(1600, 600, out w, out h);
            var cases = new[]
            {
                new { rule = ScreenMatchRule.BlendWidthAndHeight, blend = 0.5f, scale = 1.41421356f },
                new { rule = ScreenMatchRule.BlendWidthAndHeight, blend = 0f, scale = 2f },
                new { rule = ScreenMatchRule.BlendWidthAndHeight, blend = 1f, scale = 1f },
                new { rule = ScreenMatchRule.BlendWidthAndHeight, blend = 3f, scale = 1f },
                new { rule = ScreenMatchRule.Expand, blend = 0f, scale = 1f },
                new { rule = ScreenMatchRule.Shrink, blend = 0f, scale = 2f },
            };
            foreach (var k in cases)
            {
                c.matchRule = k.rule;
                c.matchBlend = k.blend;
                Assert.AreEqual(k.scale, ScaleAfterEnable(c), 1e-5f, k.rule + " " + k.blend);
            }
            c.enabled = false;
            Assert.AreEqual(1f, scene.canvas.scaleFactor, "disabling restores 1");
            Assert.AreEqual(100f, scene.canvas.referencePixelsPerUnit);
        }

        [Test]
        public void FactorsThatAreNotFiniteLeaveTheCanvasAsItWas()
        {
            CanvasScaleController c = Controller(1600, 1200);
            c.scaleMode = CanvasScaleMode.ScaleWithTheScreenSize;
            c.referencePixelDensity = 50f;
            c.enabled = true;
            Assert.AreEqual(2f, scene.canvas.scaleFactor, 1e-5f);
            c.designResolution = new Vector2(800f, 0f);
            c.matchBlend = 0.5f;
            TestEngine.Frames(1);
            Assert.AreEqual(2f, scene.canvas.scaleFactor, 1e-5f, "an infinite factor is not written");
            var tiny = new[] { new Vector2(1e-30f, 600f), new Vector2(800f, 1e-30f), new Vector2(1e-30f, 1e-30f), new Vector2(0.1f, 0.1f) };
            foreach (ScreenMatchRule rule in new[] { ScreenMatchRule.BlendWidthAndHeight, ScreenMatchRule.Expand, ScreenMatchRule.Shrink })
                foreach (Vector2 design in tiny)
                {
                    c.matchRule = rule;
                    c.designResolution = design;
                    TestEngine.Frames(1);
                    Assert.AreEqual(2f, scene.canvas.scaleFactor, 1e-5f, rule + " over " + design.x + " x " + design.y + ": a design under a ten-thousandth of the screen is no design");
                }
            c.matchRule = ScreenMatchRule.Expand;
            c.designResolution = new Vector2(0.4f, 0.3f);
            TestEngine.Frames(1);
            Assert.AreEqual(4000f, scene.canvas.scaleFactor, 1e-2f, "a tiny design that is still one is taken");
            c.designResolution = new Vector2(800f, 0f);
            c.scaleMode = CanvasScaleMode.FixedPhysicalSize;
            c.spriteDesignDpi = 0f;
            TestEngine.Frames(1);
            Assert.AreEqual(96f / 72f, scene.canvas.scaleFactor, 1e-5f, "each frame refreshes");
            Assert.AreEqual(50f, scene.canvas.referencePixelsPerUnit, 1e-5f, "an infinite density is not written");
        }

        // Through the device's screen, whose density the shell answers from
        // the device model (here its stand-in's answer).
        [Test]
        public void PhysicalSizeFollowsTheScreenDpi()
        {
            CanvasScaleController c = Controller(640, 480);
            c.scaleMode = CanvasScaleMode.FixedPhysicalSize;
            DeviceTestCalls.UseDeviceScreenManager(true);
            try
            {
                DeviceTestCalls.UseDeviceDpi(326f);
                Assert.AreEqual(326f, Screen.dpi);
                Assert.AreEqual(326f / 72f, ScaleAfterEnable(c), 1e-4f);
                Assert.AreEqual(75f, scene.canvas.referencePixelsPerUnit, 1e-4f);
                DeviceTestCalls.UseDeviceDpi(0f);
                Assert.AreEqual(96f / 72f, ScaleAfterEnable(c), 1e-4f, "a screen without dpi uses the assumed 96");
            }
            finally
            {
                DeviceTestCalls.UseDeviceDpi(-1f);
                DeviceTestCalls.UseDeviceScreenManager(false);
            }
        }

        [Test]
        public void WorldSpaceUsesItsDensityAndNestedCanvasesAreLeftAlone()
        {
            CanvasScaleController c = Controller(1600, 1200);
            c.scaleMode = CanvasScaleMode.ScaleWithTheScreenSize;
            c.worldPixelDensity = 3f;
            scene.canvas.renderMode = CanvasRenderMode.WorldSpace;
            Assert.AreEqual(3f, ScaleAfterEnable(c), 1e-5f);

            GameObject nested = scene.Rect("Nested", null, 0f, 0f, 10f, 10f);
            Canvas inner = nested.AddComponent<Canvas>();
            CanvasScaleController innerController = nested.AddComponent<CanvasScaleController>();
            innerController.scaleFactor = 5f;
            innerController.enabled = false;
            innerController.enabled = true;
            Assert.AreNotEqual(5f, inner.scaleFactor, "a nested canvas is not the controller's");
        }
    }
}
