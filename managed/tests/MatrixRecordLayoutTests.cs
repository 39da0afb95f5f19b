// The matrix's runtime layout (64 bytes of 16 public floats, column by column,
// nothing else), and the records holding one that the engine reads in place:
// the runtime must lay each out exactly as the engine's struct.
using System;
using System.Linq;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class MatrixRecordLayoutTests
    {
        static readonly string[] kElements = {
            "m00", "m10", "m20", "m30", "m01", "m11", "m21", "m31",
            "m02", "m12", "m22", "m32", "m03", "m13", "m23", "m33" };

        [Test]
        public void MatrixIs64BytesOf16FloatsColumnByColumn()
        {
            Type matrix = typeof(Matrix4x4);
            Assert.AreEqual(64, GraphicsTestCalls.ManagedRecordFigure(matrix, ""));
            Assert.AreEqual(4, GraphicsTestCalls.ManagedRecordAlignment(matrix));
            for (int i = 0; i < kElements.Length; ++i)
                Assert.AreEqual(4 * i, GraphicsTestCalls.ManagedRecordFigure(matrix, kElements[i]), kElements[i]);
            FieldInfo[] fields = matrix.GetFields(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance);
            CollectionAssert.AreEqual(kElements, fields.Select(f => f.Name).ToArray());
            Assert.IsTrue(fields.All(f => f.FieldType == typeof(float)));
        }

        [TestCase("QortaEngine.Internal_DrawMeshMatrixArguments", new[] { "layer", "submeshIndex", "matrix", "castShadows", "receiveShadows" })]
        [TestCase("QortaEngine.CombineInstance", new[] { "m_MeshInstanceID", "m_SubMeshIndex", "m_Transform" })]
        [TestCase("QortaEngine.MeshSubsetCombineUtility+MeshInstance", new[] { "meshInstanceId", "transform", "lightmapTilingOffset" })]
        [TestCase("QortaEngine.MeshSubsetCombineUtility+SubMeshInstance",
                  new[] { "meshInstanceId", "vertexOffset", "gameObjectInstanceId", "subMeshIndex", "transform" })]
        [TestCase("QortaEngine.Tests.QueuedDrawRecord", new[] { "hasPropertyBlock", "matrix" })]
        public void RecordIsLaidOutAsTheEngineReadsIt(string record, string[] fields)
        {
            Type type = typeof(Graphics).Assembly.GetType(record) ?? typeof(MatrixRecordLayoutTests).Assembly.GetType(record);
            Assert.IsNotNull(type, record);
            int nativeSize = GraphicsTestCalls.NativeRecordFigure(record, "");
            Assert.Greater(nativeSize, 0, "the engine lists the record");
            Assert.AreEqual(nativeSize, GraphicsTestCalls.ManagedRecordFigure(type, ""), "size");
            foreach (string field in fields)
            {
                int nativeOffset = GraphicsTestCalls.NativeRecordFigure(record, field);
                Assert.GreaterOrEqual(nativeOffset, 0, field);
                Assert.AreEqual(nativeOffset, GraphicsTestCalls.ManagedRecordFigure(type, field), field);
            }
        }
    }
}
