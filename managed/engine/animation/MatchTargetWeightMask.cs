// How much target matching moves each position axis and the rotation
// towards the target: four floats, all 0 by default.
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct MatchTargetWeightMask
    {
        Vector3 m_PositionWeights;
        float m_RotationWeight;

        public MatchTargetWeightMask(Vector3 positionWeights, float rotationWeight)
        {
            m_PositionWeights = positionWeights;
            m_RotationWeight = rotationWeight;
        }

        public Vector3 positionWeights
        {
            get { return m_PositionWeights; }
            set { m_PositionWeights = value; }
        }

        public float rotationWeight
        {
            get { return m_RotationWeight; }
            set { m_RotationWeight = value; }
        }
    }
}
