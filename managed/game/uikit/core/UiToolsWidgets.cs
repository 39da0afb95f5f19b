// The tools that know the kit's own classes: trigger colliders that match a
// widget's rectangle, the depths input and drawing order by and their
// renumbering, new child widgets and sprites, and a whole UI root (root
// object, UI camera, panel) built on demand.
using System;
using QortaEngine;

public static partial class UiTools
{
    // --- colliders

    public static void EnsureCollider(GameObject go) { EnsureCollider(go, false); }

    // A 3D collider already there ends it (a box one refitted first); then a
    // 2D box; otherwise a trigger box is added: 2D under a 2D UI camera, 3D
    // under any other.
    public static void EnsureCollider(GameObject go, bool considerInactive)
    {
        if (go == null)
            return;
        Collider collider = go.GetComponent<Collider>();
        if (collider != null)
        {
            BoxCollider existing = collider as BoxCollider;
            if (existing != null)
                RefitCollider(existing, considerInactive);
            return;
        }
        BoxCollider2D box2D = go.GetComponent<BoxCollider2D>();
        if (box2D != null)
        {
            RefitCollider(box2D, considerInactive);
            return;
        }
        UICamera ui = UICamera.UICameraForLayer(go.layer);
        UIWidget widget = go.GetComponent<UIWidget>();
        if (ui != null && (ui.hitMode == UIHitMode.Scene2D || ui.hitMode == UIHitMode.Widgets2D))
        {
            box2D = go.AddComponent<BoxCollider2D>();
            box2D.isTrigger = true;
            if (widget != null)
                widget.colliderFollowsSize = true;
            RefitCollider(box2D, considerInactive);
            return;
        }
        BoxCollider box = go.AddComponent<BoxCollider>();
        box.isTrigger = true;
        if (widget != null)
            widget.colliderFollowsSize = true;
        RefitCollider(box, considerInactive);
    }

    public static void RefitCollider(GameObject go) { RefitCollider(go, false); }

    // The object's box collider, else its 2D box collider.
    public static void RefitCollider(GameObject go, bool considerInactive)
    {
        if (go == null)
            return;
        BoxCollider box = go.GetComponent<BoxCollider>();
        if (box != null)
        {
            RefitCollider(box, considerInactive);
            return;
        }
        BoxCollider2D box2D = go.GetComponent<BoxCollider2D>();
        if (box2D != null)
            RefitCollider(box2D, considerInactive);
    }

    // A widget's 3D box spans its corners when it draws its whole rectangle,
    // else the part it draws; without a widget it spans the widgets below.
    public static void RefitCollider(BoxCollider box, bool considerInactive)
    {
        if (box == null)
            return;
        UIWidget widget = box.FindComponentTyped<UIWidget>();
        if (widget != null)
        {
            Vector4 region = widget.drawnPart;
            if (region.x == 0f && region.y == 0f && region.z == 1f && region.w == 1f)
            {
                Vector3[] corners = widget.LocalCornerPoints();
                box.center = Vector3.Lerp(corners[0], corners[2], 0.5f);
                box.size = corners[2] - corners[0];
                return;
            }
            Vector4 d = widget.DrawnRectangle();
            box.center = new Vector3((d.x + d.z) * 0.5f, (d.y + d.w) * 0.5f, 0f);
            box.size = new Vector3(d.z - d.x, d.w - d.y, 0f);
            return;
        }
        Bounds b = UiMath.LocalWidgetBounds(box.transform, considerInactive);
        box.center = b.center;
        box.size = new Vector3(b.size.x, b.size.y, 0f);
    }

    // A widget's box spans its full corners (the drawn part is not asked);
    // without a widget it spans the widgets below.
    public static void RefitCollider(BoxCollider2D box, bool considerInactive)
    {
        if (box == null)
            return;
        UIWidget widget = box.FindComponentTyped<UIWidget>();
        if (widget != null)
        {
            Vector3[] corners = widget.LocalCornerPoints();
            Vector3 centre = Vector3.Lerp(corners[0], corners[2], 0.5f);
            Vector3 size = corners[2] - corners[0];
            box.center = new Vector2(centre.x, centre.y);
            box.size = new Vector2(size.x, size.y);
            return;
        }
        Bounds b = UiMath.LocalWidgetBounds(box.transform, considerInactive);
        box.center = new Vector2(b.center.x, b.center.y);
        box.size = new Vector2(b.size.x, b.size.y);
    }

    // --- depths

    // The depth the UI camera orders hits by (PickDepth); 0 for no object.
    public static int HitDepth(GameObject go) { return go != null ? PickDepth(go) : 0; }

    public static int DepthAbove(GameObject go) { return DepthAbove(go, false); }

    // With the flag, widgets below that take input of their own (a collider on
    // their object) do not count.
    public static int DepthAbove(GameObject go, bool ignoreChildrenWithColliders)
    {
        if (go == null)
            return 0;
        int depth = -1;
        UIWidget[] widgets = go.GetComponentsRecursive<UIWidget>();
        for (int i = 0; i < widgets.Length; ++i)
        {
            UIWidget w = widgets[i];
            if (ignoreChildrenWithColliders && w.gameObject != go &&
                (w.FindComponentTyped<Collider>() != null || w.FindComponentTyped<Collider2D>() != null))
                continue;
            depth = Math.Max(depth, w.depth);
        }
        return depth + 1;
    }

    // Panels when the object has one, else widgets, inactive ones included.
    // The result says which: 0 nothing, 1 panels, 2 widgets.
    public static int ShiftDepth(GameObject go, int amount)
    {
        if (go == null)
            return ShiftedNothing;
        if (go.GetComponent<UIPanel>() != null)
        {
            foreach (UIPanel p in go.GetComponentsRecursive<UIPanel>(true))
                p.depth = p.depth + amount;
            return ShiftedPanels;
        }
        foreach (UIWidget w in go.GetComponentsRecursive<UIWidget>(true))
            w.depth = w.depth + amount;
        return ShiftedWidgets;
    }

    public static void RaiseToFront(GameObject go) { ShiftAndRenumber(go, FrontShift); }
    public static void LowerToBack(GameObject go) { ShiftAndRenumber(go, -FrontShift); }

    static void ShiftAndRenumber(GameObject go, int amount)
    {
        int shifted = ShiftDepth(go, amount);
        if (shifted == ShiftedPanels)
            RenumberPanelDepths();
        else if (shifted == ShiftedWidgets)
            RenumberWidgetDepths();
    }

    public static void RenumberAllDepths()
    {
        RenumberWidgetDepths();
        RenumberPanelDepths();
    }

    public static int RenumberWidgetDepths()
    {
        return Renumber(FindAllOfType<UIWidget>(), UIWidget.CompareFull, w => w.depth, (w, d) => w.depth = d);
    }

    public static int RenumberPanelDepths()
    {
        return Renumber(FindAllOfType<UIPanel>(), UIPanel.ComparePanels, p => p.depth, (p, d) => p.depth = d);
    }

    // Equal depths stay equal and every step up becomes a step of one, from 0.
    static int Renumber<T>(T[] all, Comparison<T> order, Func<T, int> get, Action<T, int> set)
    {
        if (all == null || all.Length == 0)
            return 0;
        Array.Sort(all, order);
        int start = 0;
        int current = get(all[0]);
        for (int i = 0; i < all.Length; ++i)
        {
            int depth = get(all[i]);
            if (depth != current)
            {
                current = depth;
                ++start;
            }
            set(all[i], start);
        }
        return all.Length;
    }

    // --- new widgets

    public static T NewWidget<T>(GameObject parent) where T : UIWidget
    {
        int depth = DepthAbove(parent);
        T w = NewChildWith<T>(parent);
        w.width = NewWidgetSize;
        w.height = NewWidgetSize;
        w.depth = depth;
        w.gameObject.layer = parent.layer;
        return w;
    }

    // Sliced when the atlas's sprite has a border.
    public static UISpriteWidget NewSprite(GameObject parent, UISpriteAtlas atlas, string spriteName)
    {
        UISpriteData data = atlas ? atlas.AtlasSpriteLookup(spriteName) : null;
        UISpriteWidget s = NewWidget<UISpriteWidget>(parent);
        s.layout = data != null && data.SpriteHasBorder() ? ImageLayout.NineSlice : ImageLayout.SingleQuad;
        s.atlas = atlas;
        s.spriteName = spriteName;
        return s;
    }

    // --- UI roots

    public static UIPanel BuildUiRoot(bool advanced3D) { return BuildUiRoot(null, advanced3D, -1); }
    public static UIPanel BuildUiRoot(bool advanced3D, int layer) { return BuildUiRoot(null, advanced3D, layer); }

    // Reuses the root above trans, or the first root, while its UI camera is
    // of the wanted kind (perspective for the 3D variant, orthographic for the
    // 2D one); otherwise builds a root with a camera that alone draws its
    // layer. A given hierarchy is hung under the panel and takes its layer.
    // Without either UI layer name the layer stays -1, which the engine's
    // layer setter refuses.
    public static UIPanel BuildUiRoot(Transform trans, bool advanced3D, int layer)
    {
        UIScreenRoot root = trans != null ? ComponentUpward<UIScreenRoot>(trans) : null;
        if (root == null && UIScreenRoot.allRoots.count > 0)
            root = UIScreenRoot.allRoots.items[0];
        if (root != null)
        {
            UICamera ui = root.FindComponentBelowTyped<UICamera>();
            Camera cam = ui != null ? ui.UICameraCachedCamera() : null;
            if (cam != null && cam.orthographic == advanced3D)
            {
                root = null;
                trans = null;
            }
        }
        if (root == null)
            root = NewRoot(advanced3D, layer);

        UIPanel panel = root.FindComponentBelowTyped<UIPanel>();
        if (panel == null)
        {
            AddUiCamera(root, advanced3D);
            panel = root.gameObject.AddComponent<UIPanel>();
        }

        if (trans != null)
        {
            while (trans.parent != null)
                trans = trans.parent;
            if (IsDescendant(trans, panel.transform))
                panel = trans.gameObject.AddComponent<UIPanel>();
            else
            {
                trans.parent = panel.transform;
                trans.localScale = Vector3.one;
                trans.localPosition = Vector3.zero;
                ApplyLayerBelow(panel.transform, panel.gameObject.layer);
            }
        }
        return panel;
    }

    static UIScreenRoot NewRoot(bool advanced3D, int layer)
    {
        GameObject go = NewChild(null);
        UIScreenRoot root = go.AddComponent<UIScreenRoot>();
        if (layer == -1)
            layer = LayerMask.NameToLayer(UiLiterals.PrimaryUiLayer);
        if (layer == -1)
            layer = LayerMask.NameToLayer(UiLiterals.SecondaryUiLayer);
        go.layer = layer;
        go.name = advanced3D ? UiLiterals.Root3DName : UiLiterals.Root2DName;
        root.scaleMode = advanced3D ? 1 : 0;
        return root;
    }

    // The new camera draws the root's layer alone, above every camera there
    // is, which stop drawing that layer; it clears only depth when another
    // camera already fills the screen.
    static void AddUiCamera(UIScreenRoot root, bool advanced3D)
    {
        int layer = root.gameObject.layer;
        int bit = 1 << layer;
        bool screenFilled = false;
        float maxDepth = -1f;
        Camera[] all = FindAllOfType<Camera>();
        if (all != null)
            foreach (Camera c in all)
            {
                if (c.clearFlags == CameraClearFlags.SolidColour || c.clearFlags == CameraClearFlags.Skybox)
                    screenFilled = true;
                maxDepth = Math.Max(maxDepth, c.depth);
                c.cullingMask = c.cullingMask & ~bit;
            }

        Camera cam = NewChildWith<Camera>(root.gameObject, false);
        cam.gameObject.AddComponent<UICamera>();
        cam.clearFlags = screenFilled ? CameraClearFlags.Depth : CameraClearFlags.SolidColour;
        cam.backgroundColor = new Color(0.5f, 0.5f, 0.5f, 1f);
        cam.cullingMask = bit;
        cam.depth = maxDepth + 1f;
        if (advanced3D)
        {
            cam.nearClipPlane = 0.1f;
            cam.farClipPlane = 4f;
            cam.transform.localPosition = new Vector3(0f, 0f, -700f);
        }
        else
        {
            cam.orthographic = true;
            cam.orthographicSize = 1f;
            cam.nearClipPlane = -10f;
            cam.farClipPlane = 10f;
        }
        AudioListener[] ears = FindAllOfType<AudioListener>();
        if (ears == null || ears.Length == 0)
            cam.gameObject.AddComponent<AudioListener>();
    }

    // A raise or lower moves this far past every ordinary depth before the
    // renumbering closes the gaps.
    const int FrontShift = 1000;
    const int NewWidgetSize = 100;
    public const int ShiftedNothing = 0;
    public const int ShiftedPanels = 1;
    public const int ShiftedWidgets = 2;
}
