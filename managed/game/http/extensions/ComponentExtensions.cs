// Hierarchy and component helpers on game objects: searches of the children
// by name, the direct children, destroying them, layers down the tree,
// get-or-add of a component, the bounds of all renderers and new children.
// Children are walked with the transform's own child enumeration, in the
// engine's child order.
using System;
using System.Collections.Generic;
using QortaEngine;
using Object = QortaEngine.Object;

namespace QorExtensions
{
    public static class ComponentExtensions
    {
        // Depth first: a matching child comes before the matches below it.
        public static List<GameObject> FindChildrenContaining(this GameObject gameObject, string text)
        {
            List<GameObject> found = new List<GameObject>();
            CollectContaining(gameObject.transform, text, found);
            return found;
        }

        static void CollectContaining(Transform parent, string text, List<GameObject> found)
        {
            foreach (Transform child in parent)
            {
                if (child.name.IndexOf(text, StringComparison.Ordinal) >= 0)
                    found.Add(child.gameObject);
                CollectContaining(child, text, found);
            }
        }

        // The object itself is never tested; a child's whole subtree is
        // searched before its next sibling.
        public static Transform FindChild(this GameObject gameObject, string name)
        {
            return FindBelow(gameObject.transform, name);
        }

        static Transform FindBelow(Transform parent, string name)
        {
            foreach (Transform child in parent)
            {
                if (child.name == name)
                    return child;
                Transform below = FindBelow(child, name);
                if (below != null)
                    return below;
            }
            return null;
        }

        public static GameObject FindChildObject(this GameObject gameObject, string name)
        {
            Transform found = FindChild(gameObject, name);
            return found != null ? found.gameObject : null;
        }

        public static GameObject[] Children(this GameObject gameObject)
        {
            List<GameObject> children = new List<GameObject>();
            foreach (Transform child in gameObject.transform)
                children.Add(child.gameObject);
            return children.ToArray();
        }

        public static void DestroyChildren(this GameObject gameObject)
        {
            foreach (GameObject child in Children(gameObject))
                Object.DestroyNoDelay(child);
        }

        // The children are taken first: destroying during the walk would
        // shift the later ones under the enumeration and skip every other one.
        public static void DestroyChildrenImmediate(this GameObject gameObject)
        {
            foreach (GameObject child in Children(gameObject))
                Object.DestroyImmediateDefault(child);
        }

        public static void SetLayerRecursively(this GameObject gameObject, int layer)
        {
            gameObject.layer = layer;
            foreach (Transform child in gameObject.transform)
                SetLayerRecursively(child.gameObject, layer);
        }

        public static T GetOrAddComponent<T>(this GameObject gameObject) where T : Component
        {
            Object existing = gameObject.GetComponent(typeof(T));
            if (existing != null)
                return (T)existing;
            return (T)gameObject.AddComponentByType(typeof(T));
        }

        public static T GetOrAddComponent<T>(this Component component) where T : Component
        {
            Object existing = component.GetComponent(typeof(T));
            if (existing != null)
                return (T)existing;
            return (T)component.gameObject.AddComponentByType(typeof(T));
        }

        // The box around every renderer of the object and below it; with no
        // renderer, the empty box at the origin wherever the object stands.
        public static Bounds CombinedBounds(this GameObject gameObject)
        {
            Renderer[] renderers = gameObject.GetComponentsRecursive<Renderer>();
            if (renderers.Length == 0)
                return new Bounds(Vector3.zero, Vector3.zero);
            Bounds combined = renderers[0].bounds;
            for (int i = 1; i < renderers.Length; ++i)
                combined.GrowToBounds(renderers[i].bounds);
            return combined;
        }

        // An active child with one component of each type, placed at the
        // parent's origin with no turn; its scale is what the parenting left.
        public static GameObject CreateChild(this Transform parent, string name, params Type[] components)
        {
            GameObject child = new GameObject(name, components);
            child.transform.parent = parent;
            ResetLocal(child.transform);
            return child;
        }

        public static void ResetLocal(this Transform transform)
        {
            transform.localPosition = Vector3.zero;
            transform.localRotation = Quaternion.identity;
        }
    }
}
