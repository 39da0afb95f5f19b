// The panels' frame update: once per frame, after every Update, the first
// panel's LateUpdate refreshes every panel in order (scan the widgets, cull
// them, refill the dirty batches or rebuild them all), then numbers the render
// queues of all batches from 3000 and places the batches where their panels
// are. Widgets join and leave a panel's sorted list here too.
using QortaEngine;

public partial class UIPanel
{
    public static int lastRunFrame = -1;

    public const int FirstQueue = 3000;

    protected void LateUpdate() { RunFrameDriver(); }

    // Only the first call in a frame does work, for every panel.
    public void RunFrameDriver()
    {
        int frame = Time.frameCount;
        if (lastRunFrame == frame)
            return;
        lastRunFrame = frame;
        for (int i = 0; i < allPanels.count; ++i)
        {
            UIPanel p = allPanels.items[i];
            p.RefreshPanel(frame);
            // A panel switched off by its widgets' callbacks has left the
            // list, and the next one has moved into its place.
            if (i < allPanels.count && !ReferenceEquals(allPanels.items[i], p))
                --i;
        }
        int queue = FirstQueue;
        for (int i = 0; i < allPanels.count; ++i)
        {
            UIPanel p = allPanels.items[i];
            int batches = p.batchList.count;
            switch (p.queueMode)
            {
                case PanelQueueMode.Sequential:
                    p.queueStart = queue;
                    p.PlaceBatches();
                    queue += batches;
                    break;
                case PanelQueueMode.FromStart:
                    p.PlaceBatches();
                    if (batches > 0)
                        queue = Mathf.MaxInt(queue, p.queueStart + batches);
                    break;
                default:
                    p.PlaceBatches();
                    if (batches > 0)
                        queue = Mathf.MaxInt(queue, p.queueStart + 1);
                    break;
            }
        }
    }

    public void RefreshPanel() { RefreshPanel(Time.frameCount); }

    // The frame driver hands the frame count down: each read of it is an
    // internal call, and it cannot change during the driver's run.
    void RefreshPanel(int frame)
    {
        lastRefreshTime = UiRealTime.Now();
        CacheWorldToPanel(frame);
        SyncLayer();
        ScanWidgets(frame);
        // The widgets' callbacks may switch the panel off: its batches are
        // gone then, and a rebuild would draw them again for a panel that is off.
        if (!inAllPanels)
            return;
        if (fullRebuild)
        {
            fullRebuild = false;
            RebuildBatches();
        }
        else
        {
            for (int i = 0; i < batchList.count;)
            {
                DrawBatch b = batchList.items[i];
                if (!b.isDirty || RefillBatch(b))
                    ++i;
                else
                {
                    DrawBatch.RetireBatch(b);
                    batchList.RemoveAt(i);
                }
            }
        }
        if (widgetsAdded)
        {
            widgetsAdded = false;
            ScrollableArea area = FindComponentTyped<ScrollableArea>();
            if (area != null)
                area.RefreshBars(true);
        }
    }

    public void SyncLayer()
    {
        int layer = UiRectCachedGameObject().layer;
        if (cachedLayer == layer)
            return;
        cachedLayer = layer;
        ResolveAnchors();
        UiTools.ApplyLayerBelow(UiRectCachedTransform(), layer);
        for (int i = 0; i < batchList.count; ++i)
            batchList.items[i].gameObject.layer = layer;
    }

    public void ScanWidgets() { ScanWidgets(Time.frameCount); }

    void ScanWidgets(int frame)
    {
        bool paused = !keepCullingInMotion && lastRefreshTime < cullPauseUntil;
        if (paused != cullPaused)
        {
            cullPaused = paused;
            recheckWidgets = true;
        }
        bool soft = CountMode3Chain(this) > 0;
        bool changed = false;
        // After a scan that left every widget quiet, nothing a later scan
        // reads can change without moving one of two counts (a widget's
        // transform flag set again, a counted alpha input) or marking the
        // widget itself. While neither count moved, a widget without marks
        // would change nothing but the frame its cached alpha holds for, so
        // the scan carries that alone; the first marked widget, or a panel
        // alpha that differs from the one the widgets were computed with,
        // ends the carrying and every widget from there on takes the full
        // step, in list order as always.
        long raises = Transform.changedFlagRaiseCount;
        int alphaInputs = alphaInputChanges;
        int marks = changeMarks;
        int listAtStart = listChanges;
        bool carry = quietScan && !recheckWidgets && raises == quietRaises && alphaInputs == quietAlphaInputs;
        bool quiet = AlphaCachesOfFrameHold(frame);
        // A widget that is switched off or destroyed has left the panel, so
        // the panel test stands for the enabled test: the engine's own
        // checks cost an internal call each, per widget and frame.
        int n = widgetList.count;
        // When besides the two counts no change mark was set anywhere since
        // the last scan began, the list kept its widgets and no widget's
        // alpha was computed since, carrying would only stamp every widget's
        // cached alpha for the frame: the scan visits none, and the widgets
        // whose stamp is still the one of the last visit answer as stamped
        // in this frame (UIWidget.CombinedAlphaFor).
        bool skip = carry && skipAllowed && marks == quietMarks && PanelAlphaCarries(frame, n);
        if (!skip)
            LeaveSkippedStamps(frame, n);
        int i = 0;
        if (skip)
        {
            i = n;
            skippedFrame = frame;
        }
        else if (carry)
            i = CarryQuietWidgets(frame, n);
        else
            quietFlat = true;
        for (; i < n && i < widgetList.count; ++i)
        {
            UIWidget w = widgetList.items[i];
            if (ReferenceEquals(w, null) || !ReferenceEquals(w.panel, this))
                continue;
            if (w.CheckMoved(frame) || recheckWidgets)
            {
                bool byAlpha = paused || w.CumulativeAlpha(frame) > VisibleAlpha;
                bool inPanel = true;
                if (!paused && (soft || w.cullWhenOffView))
                    inPanel = WidgetInView(w);
                w.SetVisibility(byAlpha, inPanel);
            }
            if (w.RebuildGeometry(frame))
            {
                changed = true;
                if (!fullRebuild)
                {
                    if (w.drawBatch)
                        w.drawBatch.isDirty = true;
                    else
                        BatchForWidget(w);
                }
            }
            if (quiet)
                quiet = w.IsQuietIn(this, ref quietFlat);
        }
        // A callback during the scan may have moved or changed a widget
        // already passed: the counts tell.
        quietScan = quiet && !recheckWidgets && Transform.changedFlagRaiseCount == raises &&
                    alphaInputChanges == alphaInputs;
        quietRaises = raises;
        quietAlphaInputs = alphaInputs;
        quietPanelAlpha = combinedAlpha;
        quietMarks = marks;
        // A visit stamped every widget of the panel with this frame; a list
        // changed during the scan holds widgets it did not visit.
        if (!skip)
        {
            heldAlphaFrame = frame;
            skipAllowed = true;
        }
        skipAllowed = skipAllowed && quietScan && listChanges == listAtStart;
        if (changed && onWidgetsChanged != null)
            onWidgetsChanged();
        recheckWidgets = false;
    }

    // Carries the widgets of a quiet panel from the start of the list up to
    // the first one that needs the full step (the returned index; the count
    // when none does). Carrying runs no callback, so the list stays as it
    // is. Once the panel's alpha has been compared, widgets whose parent is
    // the panel itself take the tight loop of UIWidget.CarryFlatRun, which
    // reads only the panel link and the two marks.
    int CarryQuietWidgets(int frame, int n)
    {
        UIWidget[] items = widgetList.items;
        bool flat = quietFlat;
        bool panelAlphaPending = true;
        for (int i = 0; i < n; ++i)
        {
            UIWidget w = items[i];
            if (ReferenceEquals(w, null) || !ReferenceEquals(w.panel, this))
                continue;
            if (w.rectChanged || w.placementMoved)
                return i;
            if (panelAlphaPending && w.AlphaReachesPanel(frame, this))
            {
                panelAlphaPending = false;
                if (CombinedAlphaFor(frame) != quietPanelAlpha)
                    return i;
            }
            if (!flat)
                w.CarryAlphaUp(frame, this);
            else if (panelAlphaPending)
                w.CarryAlphaFlat(frame);
            else
                return UIWidget.CarryFlatRun(items, i, n, this, frame);
        }
        return n;
    }

    // What carrying would do with the panel's alpha: computed once the first
    // widget's computation reaches it, carrying stops when it differs from
    // the one the widgets were computed with.
    bool PanelAlphaCarries(int frame, int n)
    {
        // Again in the frame of a skip: every widget holds this frame's alpha.
        if (skippedFrame == frame)
            return true;
        UIWidget[] items = widgetList.items;
        for (int i = 0; i < n; ++i)
        {
            UIWidget w = items[i];
            if (ReferenceEquals(w, null) || !ReferenceEquals(w.panel, this))
                continue;
            if (w.AlphaReachesPanel(frame, this))
                return CombinedAlphaFor(frame) == quietPanelAlpha;
        }
        return true;
    }

    // Before a scan that visits the widgets: the stamps a skip in this same
    // frame stood for are written out, as carrying would have left them;
    // those of an earlier frame need not be, as neither is this frame's.
    void LeaveSkippedStamps(int frame, int n)
    {
        if (skippedFrame == frame && skippedFrame != heldAlphaFrame)
        {
            UIWidget[] items = widgetList.items;
            for (int i = 0; i < n; ++i)
            {
                UIWidget w = items[i];
                if (!ReferenceEquals(w, null) && ReferenceEquals(w.panel, this))
                    w.TakeSkippedStamp(heldAlphaFrame, skippedFrame);
            }
        }
        skippedFrame = int.MinValue;
    }

    // A widget joins or leaves: the next scan visits every widget.
    void NoteListChange()
    {
        ++listChanges;
        skipAllowed = false;
    }

    // The batch whose depth slot holds the widget: from just after the
    // previous batch's last depth to just before the next one's first.
    public DrawBatch BatchForWidget(UIWidget w)
    {
        int d = w.depth;
        int found = -1;
        for (int i = 0; i < batchList.count; ++i)
        {
            long from = i == 0 ? int.MinValue : (long)batchList.items[i - 1].lastDepth + 1;
            long to = i == batchList.count - 1 ? int.MaxValue : (long)batchList.items[i + 1].firstDepth - 1;
            if (d >= from && d <= to)
            {
                found = i;
                break;
            }
        }
        DrawBatch b = found >= 0 ? batchList.items[found] : null;
        if (!b || !ReferenceEquals(b.sourceMaterial, w.material) || !ReferenceEquals(b.texture, w.texture))
        {
            fullRebuild = true;
            return null;
        }
        if (!w.IsVisible())
            return null;
        w.drawBatch = b;
        if (w.HasVertices())
            b.isDirty = true;
        return b;
    }

    // Widgets of one material, texture and shader share a batch only while
    // no drawn widget of another triple lies between them.
    public void RebuildBatches()
    {
        for (int i = 0; i < batchList.count; ++i)
            DrawBatch.RetireBatch(batchList.items[i]);
        batchList.Clear();
        if (resortPending)
            ResortWidgets();
        DrawBatch current = null;
        Material material = null;
        Texture texture = null;
        Shader shader = null;
        for (int i = 0; i < widgetList.count; ++i)
        {
            UIWidget w = widgetList.items[i];
            if (!w)
                continue;
            if (!w.IsVisible() || !w.HasVertices())
            {
                w.drawBatch = null;
                continue;
            }
            Material m = w.material;
            Texture t = w.texture;
            Shader s = w.shader;
            if (!ReferenceEquals(m, material) || !ReferenceEquals(t, texture) || !ReferenceEquals(s, shader))
            {
                material = m;
                texture = t;
                shader = s;
                CloseBatch(current);
                current = null;
            }
            if (!m && !t && !s)
                continue;
            int d = w.depth;
            if (!current)
            {
                current = DrawBatch.CreateForPanel(this, m, t, s);
                current.clippingPanel = this;
                current.firstDepth = d;
                current.lastDepth = d;
            }
            else
            {
                if (d < current.firstDepth)
                    current.firstDepth = d;
                if (d > current.lastDepth)
                    current.lastDepth = d;
            }
            w.drawBatch = current;
            CopyInto(w, current);
        }
        CloseBatch(current);
    }

    void CloseBatch(DrawBatch b)
    {
        if (!b)
            return;
        if (b.positions.count > 0)
        {
            batchList.Add(b);
            b.UploadGeometry();
        }
        else
            DrawBatch.RetireBatch(b);
    }

    void CopyInto(UIWidget w, DrawBatch b)
    {
        if (emitNormals)
            w.CopyGeometryTo(b.positions, b.texCoords, b.colors, b.normals, b.tangents);
        else
            w.CopyGeometryTo(b.positions, b.texCoords, b.colors, null, null);
    }

    public bool RefillBatch(DrawBatch b)
    {
        b.isDirty = false;
        for (int i = 0; i < widgetList.count;)
        {
            UIWidget w = widgetList.items[i];
            if (!w)
            {
                widgetList.RemoveAt(i);
                continue;
            }
            if (ReferenceEquals(w.drawBatch, b))
            {
                if (w.IsVisible() && w.HasVertices())
                    CopyInto(w, b);
                else
                    w.drawBatch = null;
            }
            ++i;
        }
        if (b.positions.count == 0)
            return false;
        b.UploadGeometry();
        return true;
    }

    // Equal widgets keep their order of arrival.
    public void AttachWidget(UIWidget w)
    {
        widgetsAdded = true;
        NoteListChange();
        if (skippedFrame > heldAlphaFrame)
            w.SetStampApart(heldAlphaFrame);
        if (widgetList.count == 0)
            widgetList.Add(w);
        else if (resortPending)
        {
            widgetList.Add(w);
            ResortWidgets();
        }
        else if (UIWidget.CompareInPanel(w, widgetList.items[0]) == -1)
            widgetList.Insert(0, w);
        else
        {
            for (int i = widgetList.count - 1; i >= 0; --i)
            {
                if (UIWidget.CompareInPanel(w, widgetList.items[i]) == -1)
                    continue;
                widgetList.Insert(i + 1, w);
                break;
            }
        }
        BatchForWidget(w);
    }

    // A widget at the edge of its batch's depth range may narrow the range,
    // which only a rebuild can do.
    public void DetachWidget(UIWidget w)
    {
        bool listed = widgetList.Remove(w);
        if (!listed)
            return;
        NoteListChange();
        if (skippedFrame > heldAlphaFrame && ReferenceEquals(w.panel, this))
            w.TakeSkippedStamp(heldAlphaFrame, skippedFrame);
        if (!w || !w.drawBatch)
            return;
        DrawBatch b = w.drawBatch;
        int d = w.depth;
        if (d == b.firstDepth || d == b.lastDepth)
            fullRebuild = true;
        b.isDirty = true;
        w.drawBatch = null;
    }

    static readonly BetterList<UIWidget>.ElementComparison widgetOrder = UIWidget.CompareInPanel;

    public void ResortWidgets()
    {
        resortPending = false;
        widgetList.Sort(widgetOrder);
    }

    // What the batches take from the panel's transform: orthographic, the
    // local position on whole units of the parent's space, in world space
    // (the fractions go into the clip centre), else the world position; the
    // world rotation and lossy scale. It is made from the poses of the
    // transform and those above it alone, so it holds while the transform's
    // change count stays, and costs no internal call then.
    void RefreshPlacedPose(Transform t, bool ortho)
    {
        int changes = t.changeCount;
        if (ReferenceEquals(t, poseTransform) && changes == poseChanges && ortho == poseOrtho)
            return;
        placedUnderParent = false;
        if (ortho)
        {
            Vector3 position = t.localPosition;
            Transform parent = t.parent;
            if (parent != null)
            {
                float rx = Mathf.Round(position.x), ry = Mathf.Round(position.y);
                placedFraction = new Vector2(position.x - rx, position.y - ry);
                placedUnderParent = true;
                position = parent.LocalPointToWorld(new Vector3(rx, ry, position.z));
            }
            placedPosition = position;
        }
        else
            placedPosition = t.position;
        placedRotation = t.rotation;
        placedScale = t.lossyScale;
        poseChanges = changes;
        poseOrtho = ortho;
        poseTransform = t;
    }

    public void PlaceBatches()
    {
        Camera camera = layerCamera;
        bool ortho = camera && camera.orthographic;
        if (mClipMode != PanelClipMode.Off)
        {
            Vector4 r = EffectiveClipRect();
            shaderClipRect = new Vector4(r.x, r.y, r.z * 0.5f, r.w * 0.5f);
        }
        else
            shaderClipRect = Vector4.zero;
        if (shaderClipRect.z == 0f)
            shaderClipRect.z = Screen.width * 0.5f;
        if (shaderClipRect.w == 0f)
            shaderClipRect.w = Screen.height * 0.5f;
        if (mHalfPixelShift)
        {
            shaderClipRect.x -= 0.5f;
            shaderClipRect.y += 0.5f;
        }

        Transform t = UiRectCachedTransform();
        RefreshPlacedPose(t, ortho);
        Vector3 position = placedPosition;
        if (ortho)
        {
            if (placedUnderParent)
            {
                shaderClipRect.x += placedFraction.x;
                shaderClipRect.y += placedFraction.y;
            }
            if (mHalfPixelShift)
            {
                float x = (1f / ViewExtentInRootPixels().y) / camera.orthographicSize;
                position += new Vector3(-x, x, 0f);
            }
        }
        bool keepBounds = stableBatchBounds && (mClipMode == PanelClipMode.Off || mClipMode == PanelClipMode.ConstrainOnly);
        for (int i = 0; i < batchList.count; ++i)
        {
            DrawBatch b = batchList.items[i];
            b.PlaceAt(position, placedRotation, placedScale);
            b.baseQueue = queueMode == PanelQueueMode.Fixed ? queueStart : queueStart + i;
            b.keepBounds = keepBounds;
            b.sortingOrder = mSortingOrder;
        }
    }
}
