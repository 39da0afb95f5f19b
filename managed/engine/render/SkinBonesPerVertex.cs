// Bones that may influence one skinned vertex.
namespace QortaEngine
{
    public enum SkinBonesPerVertex
    {
        OneBone = 1,
        TwoBones = 2,
        FourBones = 4,
    }
}
