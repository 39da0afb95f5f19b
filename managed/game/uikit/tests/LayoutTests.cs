// Table and grid layouts built in code from widgets of known boxes: the rows
// and columns of a table (gaps, one row, widgets right of their origin, rows
// centred, pending requests and the scale tweens' request), and the cells of
// a grid (wrapping, pivot shift, skipped children, lookups and springs).
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class LayoutTests : KitObjects
    {
        // A child whose own widget spans width x height about its origin.
        Transform Cell(Transform parent, string name, int width, int height)
        {
            BorderedWidget w = Add<BorderedWidget>(name, parent);
            w.pivot = WidgetPivot.Center;
            w.width = width;
            w.height = height;
            return w.transform;
        }

        static float Top(Transform t) { return UiMath.LocalWidgetBounds(t.parent, t).max.y; }
        static float Left(Transform t) { return UiMath.LocalWidgetBounds(t.parent, t).min.x; }

        TableLayout Table(int columns, Vector2 gap)
        {
            TableLayout table = Add<TableLayout>("Table");
            table.columnCount = columns;
            table.cellGap = gap;
            return table;
        }

        [Test]
        public void FiveCellsInTwoColumnsRunDownInRowsWithTheirGaps()
        {
            TableLayout table = Table(2, new Vector2(3f, 5f));
            var cells = new List<Transform>();
            for (int i = 0; i < 5; ++i)
                cells.Add(Cell(table.transform, "c" + i, 40, 20));
            TestEngine.Frames(1);
            float[] rowTops = { -5f, -(20f + 15f), -(40f + 25f) };
            float[] columnLefts = { 3f, 40f + 6f + 3f };
            for (int i = 0; i < 5; ++i)
            {
                Assert.AreEqual(rowTops[i / 2], Top(cells[i]), 1e-4f, "row top of cell " + i);
                Assert.AreEqual(columnLefts[i % 2], Left(cells[i]), 1e-4f, "column left of cell " + i);
            }
            Assert.IsFalse(table.enabled, "a table switches itself off after laying out");
        }

        // Columns as wide as their cells: 40, 60 and 10, each with 2 gaps between.
        // A column count far above the children is one row too, without
        // boxes for the empty columns.
        [TestCase(0)]
        [TestCase(int.MaxValue)]
        public void WithoutAColumnCountEveryCellJoinsOneRow(int columns)
        {
            TableLayout table = Table(columns, new Vector2(3f, 0f));
            Transform a = Cell(table.transform, "a", 40, 20);
            Transform b = Cell(table.transform, "b", 60, 20);
            Transform c = Cell(table.transform, "c", 10, 20);
            TestEngine.Frames(1);
            Assert.AreEqual(3f, Left(a), 1e-4f);
            Assert.AreEqual(40f + 9f, Left(b), 1e-4f);
            Assert.AreEqual(100f + 15f, Left(c), 1e-4f);
            Assert.AreEqual(Top(a), Top(c), 1e-4f);
        }

        // The widget lies at 30..70 right of its child's origin: the column
        // reaches back to the origin, so the next column starts after 70.
        [Test]
        public void AColumnReachesBackToTheOriginOfACellWhoseWidgetsLieRightOfIt()
        {
            TableLayout table = Table(0, new Vector2(2f, 0f));
            Transform shifted = Make("shifted", table.transform).transform;
            Transform inner = Cell(shifted, "inner", 40, 20);
            inner.localPosition = new Vector3(50f, 0f, 0f);
            Transform next = Cell(table.transform, "next", 10, 20);
            TestEngine.Frames(1);
            Assert.AreEqual(2f, shifted.localPosition.x, 1e-4f);
            Assert.AreEqual(70f + 4f + 2f, Left(next), 1e-4f);
        }

        [TestCase(RowDirection.Downward)]
        [TestCase(RowDirection.Upward)]
        public void AShortCellIsCentredInItsRow(RowDirection direction)
        {
            TableLayout table = Table(2, new Vector2(0f, 4f));
            table.rowDirection = direction;
            Transform tall = Cell(table.transform, "tall", 10, 40);
            Transform shortCell = Cell(table.transform, "short", 10, 20);
            TestEngine.Frames(1);
            Bounds t = UiMath.LocalWidgetBounds(table.transform, tall);
            Bounds s = UiMath.LocalWidgetBounds(table.transform, shortCell);
            Assert.AreEqual(t.center.y, s.center.y, 1e-4f);
            Assert.AreEqual(direction == RowDirection.Downward ? -24f : 24f, t.center.y, 1e-4f);
        }

        [Test]
        public void ARequestSurvivesALaterFalseAndIsLaidOutOnTheNextFrame()
        {
            TableLayout table = Table(1, Vector2.zero);
            Transform a = Cell(table.transform, "a", 10, 10);
            TestEngine.Frames(1);
            Vector3 placed = a.localPosition;
            a.localPosition = new Vector3(99f, 99f, 0f);
            table.SetLayoutPending(true);
            table.SetLayoutPending(false);
            Assert.IsTrue(table.layoutPending && table.enabled);
            TestEngine.Frames(1);
            Assert.AreEqual(placed, a.localPosition);
            Assert.IsFalse(table.enabled);
        }

        // The tween's request marks the table above it; the table lays out once.
        [Test]
        public void AScaleTweenBelowATableAsksItToLayOutAgain()
        {
            TableLayout table = Table(0, Vector2.zero);
            int layouts = 0;
            table.repositionedCallback = () => ++layouts;
            Transform a = Cell(table.transform, "a", 10, 10);
            Transform b = Cell(table.transform, "b", 10, 10);
            TestEngine.Frames(1);
            layouts = 0;
            UIScaleTween tween = UIScaleTween.Begin(a.gameObject, 0f, new Vector3(3f, 3f, 1f));
            tween.repositionTable = true;
            tween.Sample(1f, true);
            Assert.IsTrue(table.layoutPending && table.enabled);
            TestEngine.Frames(2);
            Assert.AreEqual(1, layouts);
            Assert.AreEqual(30f, Left(b), 1e-4f);
        }

        // ---- grid

        GridLayout Grid(int count, int perLine, int pivot)
        {
            GridLayout grid = Add<GridLayout>("Grid");
            grid.maxPerLine = perLine;
            grid.cellWidth = 100f;
            grid.cellHeight = 50f;
            grid.pivot = pivot;
            for (int i = 0; i < count; ++i)
                Make("g" + i, grid.transform);
            return grid;
        }

        static Vector3[] Positions(GridLayout grid)
        {
            Transform t = grid.transform;
            var result = new Vector3[t.childCount];
            for (int i = 0; i < result.Length; ++i)
                result[i] = t.GetChild(i).localPosition;
            return result;
        }

        static readonly Vector3[] TwoALine =
        {
            new Vector3(0f, 0f, 0f), new Vector3(100f, 0f, 0f), new Vector3(0f, -50f, 0f),
            new Vector3(100f, -50f, 0f), new Vector3(0f, -100f, 0f)
        };

        [TestCase(0, 0f, 0f)]
        [TestCase(4, -50f, 50f)]
        public void FiveChildrenTwoALineFillRowsAndThePivotShiftsTheBlock(int pivot, float dx, float dy)
        {
            GridLayout grid = Grid(5, 2, pivot);
            TestEngine.Frames(1);
            Vector3[] at = Positions(grid);
            for (int i = 0; i < 5; ++i)
                Assert.AreEqual(TwoALine[i] + new Vector3(dx, dy, 0f), at[i], "child " + i);
            Assert.IsFalse(grid.enabled);
        }

        [Test]
        public void NoLimitPerLineLaysOneRow()
        {
            GridLayout grid = Grid(3, 0, 0);
            TestEngine.Frames(1);
            Assert.AreEqual(new[] { new Vector3(0f, 0f, 0f), new Vector3(100f, 0f, 0f), new Vector3(200f, 0f, 0f) }, Positions(grid));
        }

        // The inactive child takes no cell, but the block's shift moves it too.
        [Test]
        public void InactiveChildrenAreSkippedButShiftedWithTheBlock()
        {
            GridLayout grid = Grid(5, 2, 4);
            Transform off = grid.transform.GetChild(1);
            off.gameObject.SetActive(false);
            off.localPosition = new Vector3(7f, 7f, 0f);
            TestEngine.Frames(1);
            // Four cells: maxI 1, maxLine 1, so the shift is (-50, +25).
            Vector3 shift = new Vector3(-50f, 25f, 0f);
            Vector3[] at = Positions(grid);
            Assert.AreEqual(new Vector3(0f, 0f, 0f) + shift, at[0]);
            Assert.AreEqual(new Vector3(7f, 7f, 0f) + shift, at[1]);
            Assert.AreEqual(new Vector3(100f, 0f, 0f) + shift, at[2]);
            Assert.AreEqual(new Vector3(100f, -50f, 0f) + shift, at[4]);
            Assert.AreEqual(3, grid.IndexOfChild(grid.transform.GetChild(4)));
            Assert.IsNull(grid.ChildAt(4));
            Assert.AreSame(grid.transform.GetChild(4), grid.ChildAt(3));
        }

        [Test]
        public void NamesSortOrdinally()
        {
            GridLayout grid = Add<GridLayout>("Grid");
            grid.sorting = GridSorting.ByName;
            Transform lower = Make("b", grid.transform).transform;
            Transform upper = Make("B", grid.transform).transform;
            Transform first = Make("a", grid.transform).transform;
            CollectionAssert.AreEqual(new[] { upper, first, lower }, grid.ChildList());
        }

        // A spring that arrived in an earlier layout is off and must not take
        // the next pivot shift in place of its child.
        [Test]
        public void SpringsEndOnTheirCellsAndAnArrivedOneNoLongerTakesTheShift()
        {
            GridLayout grid = Grid(5, 2, 4);
            grid.animateSmoothly = true;
            TestEngine.Frames(1);
            grid.maxPerLine = 5;
            grid.RequestReposition(true);
            TestEngine.Frames(1);
            UISpringToTarget last = grid.transform.GetChild(4).FindComponentTyped<UISpringToTarget>();
            Assert.IsNotNull(last);
            for (int i = 0; i < 600 && last.enabled; ++i)
                TestEngine.Frames(1);
            Assert.IsFalse(last.enabled);
            // One row of five about its centre: maxI 4, so dx = 200, dy = 0.
            for (int i = 0; i < 5; ++i)
                Assert.AreEqual(new Vector3(100f * i - 200f, 0f, 0f), grid.transform.GetChild(i).localPosition, "child " + i);
            grid.animateSmoothly = false;
            grid.maxPerLine = 2;
            grid.Reposition();
            Assert.AreEqual(TwoALine[4] + new Vector3(-50f, 50f, 0f), grid.transform.GetChild(4).localPosition);
        }
    }
}
