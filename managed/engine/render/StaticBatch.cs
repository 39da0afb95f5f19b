// The combine behind StaticBatchingUtility: objects sorted by material and
// lightmap, cut into batches of at most 64000 vertices (a bigger mesh sits
// alone and is never combined), each batch of two or more meshes made into one
// combined mesh that every renderer of the batch then draws its part of.
using System;
using System.Collections.Generic;

namespace QortaEngine
{
    internal static class StaticBatch
    {
        const int kMaxBatchVertices = 64000;

        // The texts of a combined mesh's name: "Combined Mesh (root: scene)",
        // "Combined Mesh (Tower) 2" for a root's second batch.
        const string kNamePrefix = "Combined Mesh (";
        const string kSceneRootName = "root: scene";
        const string kNameSuffix = ")";
        const string kBatchNumberSeparator = " ";

        const string kMaterialCountWarningStart = "Static batching: the renderer has ";
        const string kMaterialCountWarningMiddle = " materials but its mesh only ";
        const string kMaterialCountWarningEnd = " sub-meshes; the extra materials were removed.";

        internal static void Combine(GameObject root) { Combine(root, false); }

        // A destroyed root raises in the engine's lookup rather than widening
        // the combine to the whole scene.
        internal static void Combine(GameObject root, bool onlyBatchable)
        {
            Object[] found = Object.FindObjectsOfType(typeof(GameObject));
            Transform rootTransform = (object)root != null ? root.transform : null;
            var kept = new List<GameObject>(found.Length);
            foreach (Object item in found)
            {
                GameObject candidate = (GameObject)item;
                if (rootTransform != null && !candidate.transform.IsChildOf(rootTransform))
                    continue;
                if (onlyBatchable && !candidate.isStaticBatchable)
                    continue;
                kept.Add(candidate);
            }
            CombineGameObjects(kept.ToArray(), root);
        }

        // Sorts a copy: the caller's array keeps its order.
        internal static void CombineGameObjects(GameObject[] objects, GameObject root)
        {
            Matrix4x4 rootInverse = Matrix4x4.identity;
            Transform rootTransform = null;
            if (root != null)
            {
                rootTransform = root.transform;
                rootInverse = rootTransform.worldToLocalMatrix;
            }

            GameObject[] sorted = (GameObject[])objects.Clone();
            Array.Sort(sorted, new BatchObjectSorter());

            int batchIndex = 0;
            int verticesInBatch = 0;
            var meshes = new List<MeshSubsetCombineUtility.MeshInstance>();
            var submeshes = new List<MeshSubsetCombineUtility.SubMeshInstance>();
            var submeshObjects = new List<GameObject>();
            foreach (GameObject candidate in sorted)
            {
                if (candidate == null)
                    continue;
                MeshFilter filter = candidate.GetComponent<MeshFilter>();
                if (filter == null)
                    continue;
                Mesh mesh = filter.sharedMesh;
                if (mesh == null || !mesh.canAccess)
                    continue;
                Renderer renderer = filter.renderer as Renderer;
                if (renderer == null || !renderer.enabled || renderer.staticBatchIndex != 0)
                    continue;

                int vertexCount = mesh.vertexCount;
                if (verticesInBatch + vertexCount > kMaxBatchVertices)
                {
                    MakeBatch(meshes, submeshes, submeshObjects, rootTransform, batchIndex);
                    batchIndex += 1;
                    meshes.Clear();
                    submeshes.Clear();
                    submeshObjects.Clear();
                    verticesInBatch = 0;
                }

                Matrix4x4 matrix = rootInverse * filter.transform.localToWorldMatrix;
                var instance = new MeshSubsetCombineUtility.MeshInstance();
                instance.meshInstanceId = mesh.instanceId;
                instance.transform = matrix;
                instance.lightmapTilingOffset = renderer.lightmapTilingOffset;
                meshes.Add(instance);

                Material[] materials = renderer.sharedMaterials;
                int subMeshCount = mesh.subMeshCount;
                if (materials.Length > subMeshCount)
                {
                    Debug.LogLevel1WithContext(kMaterialCountWarningStart + materials.Length + kMaterialCountWarningMiddle + subMeshCount
                        + kMaterialCountWarningEnd, renderer);
                    var kept = new Material[subMeshCount];
                    Array.Copy(materials, kept, subMeshCount);
                    renderer.sharedMaterials = kept;
                }

                int parts = Math.Min(materials.Length, subMeshCount);
                for (int i = 0; i < parts; ++i)
                {
                    var sub = new MeshSubsetCombineUtility.SubMeshInstance();
                    sub.meshInstanceId = instance.meshInstanceId;
                    sub.vertexOffset = verticesInBatch;
                    sub.gameObjectInstanceId = candidate.instanceId;
                    sub.subMeshIndex = i;
                    sub.transform = matrix;
                    submeshes.Add(sub);
                    submeshObjects.Add(candidate);
                }
                verticesInBatch += vertexCount;
            }
            MakeBatch(meshes, submeshes, submeshObjects, rootTransform, batchIndex);
        }

        internal static void MakeBatch(List<MeshSubsetCombineUtility.MeshInstance> meshes,
            List<MeshSubsetCombineUtility.SubMeshInstance> submeshes, List<GameObject> submeshObjects,
            Transform rootTransform, int batchIndex)
        {
            if (meshes.Count < 2)
                return;
            string name = kNamePrefix + (rootTransform != null ? rootTransform.name : kSceneRootName) + kNameSuffix;
            if (batchIndex > 0)
                name += kBatchNumberSeparator + (batchIndex + 1);

            Mesh combined = StaticBatchingUtility.InternalCombineVertices(meshes.ToArray(), name);
            if (combined == null)
                return;
            StaticBatchingUtility.InternalCombineIndices(submeshes.ToArray(), combined);

            for (int k = 0; k < submeshes.Count; ++k)
            {
                MeshFilter filter = submeshObjects[k].GetComponent<MeshFilter>();
                filter.sharedMesh = combined;
                Renderer renderer = filter.renderer as Renderer;
                renderer.SetSubsetIndex(submeshes[k].subMeshIndex, k);
                renderer.staticBatchRootTransform = rootTransform;
                // Off and on again: the renderer re-enters the scene with its new bounds.
                renderer.enabled = false;
                renderer.enabled = true;
            }
        }
    }

    // Orders objects by their renderer's first material, then by lightmap, so
    // that a batch groups draws that share state.
    internal sealed class BatchObjectSorter : IComparer<GameObject>
    {
        public int Compare(GameObject a, GameObject b)
        {
            if ((object)a == (object)b)
                return 0;
            int byMaterial = MaterialId(RendererOf(a)).CompareTo(MaterialId(RendererOf(b)));
            if (byMaterial != 0)
                return byMaterial;
            return LightmapIndex(RendererOf(a)).CompareTo(LightmapIndex(RendererOf(b)));
        }

        internal static Renderer RendererOf(GameObject gameObject)
        {
            if (gameObject == null)
                return null;
            MeshFilter filter = gameObject.GetComponent<MeshFilter>();
            return filter != null ? filter.renderer as Renderer : null;
        }

        internal static int MaterialId(Renderer renderer)
        {
            if (renderer == null)
                return 0;
            Material material = renderer.sharedMaterial;
            return material != null ? material.instanceId : 0;
        }

        internal static int LightmapIndex(Renderer renderer) { return renderer != null ? renderer.lightmapIndex : -1; }
    }
}
