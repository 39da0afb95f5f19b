// A widget's quads: written in the widget's own space, carried into the
// panel's space once per rebuild or move, then copied into its draw batch's
// vertex lists as often as the batch is refilled.
using QortaEngine;

public class WidgetGeometry
{
    public BetterList<Vector3> localPositions = new BetterList<Vector3>();
    public BetterList<Vector2> localTexCoords = new BetterList<Vector2>();
    public BetterList<Color32> localColors = new BetterList<Color32>();
    public BetterList<Vector3> panelPositions = new BetterList<Vector3>();
    public Vector3 panelNormal;
    public Vector4 panelTangent;

    public bool HasLocalGeometry() { return localPositions.count > 0; }

    public bool HasPanelGeometry()
    {
        return panelPositions != null && panelPositions.count > 0 && panelPositions.count == localPositions.count;
    }

    public void ClearGeometry()
    {
        localPositions.Clear();
        localTexCoords.Clear();
        localColors.Clear();
        panelPositions.Clear();
    }

    // All vertices share one normal and tangent, found once per transform.
    public void TransformToPanel(Matrix4x4 m)
    {
        panelPositions.Clear();
        if (localPositions.count == 0)
            return;
        for (int i = 0; i < localPositions.count; ++i)
            panelPositions.Add(m.TransformPointAffine(localPositions.items[i]));
        panelNormal = m.TransformDirection(new Vector3(0f, 0f, -1f)).normalizedCopy;
        Vector3 tangent = m.TransformDirection(new Vector3(1f, 0f, 0f)).normalizedCopy;
        panelTangent = new Vector4(tangent.x, tangent.y, tangent.z, -1f);
    }

    // The producer appends a texture coordinate and a colour per position, so
    // the shorter lists fail only for a broken producer.
    public void AppendToBatch(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors,
                              BetterList<Vector3> normals, BetterList<Vector4> tangents)
    {
        if (panelPositions == null || panelPositions.count == 0)
            return;
        for (int i = 0; i < panelPositions.count; ++i)
        {
            positions.Add(panelPositions.items[i]);
            texCoords.Add(localTexCoords[i]);
            colors.Add(localColors[i]);
            if (normals != null)
            {
                normals.Add(panelNormal);
                tangents.Add(panelTangent);
            }
        }
    }
}
