// Keeps the engine's shader detail in step with the quality level: level 0
// allows 100, level 5 allows 600.
using System;
using QortaEngine;

public class UiQualityShaderLod : MonoBehaviour
{
    [NonSerialized] public int appliedLod = 600;

    void Update()
    {
        int lod = (QualitySettings.GetQualityLevel() + 1) * 100;
        if (lod == appliedLod)
            return;
        appliedLod = lod;
        Shader.globalMaximumLOD = lod;
    }
}
