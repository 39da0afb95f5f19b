// The stream a state callback reads or writes; its handle is the engine's
// packer for the one callback.
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class BitStream
    {
        internal IntPtr m_Ptr;

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializeb(ref int value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializec(ref char value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializes(ref short value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializei(ref int value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializef(ref float value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Serializeq(BitStream self, ref Quaternion value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Serializev(BitStream self, ref Vector3 value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Serializen(BitStream self, ref NetworkViewID value);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Serialize(ref string value);

        public void SerializeBool(ref bool value)
        {
            int copy = value ? 1 : 0;
            Serializeb(ref copy);
            value = copy != 0;
        }
        public void SerializeChar(ref char value) { Serializec(ref value); }
        public void SerializeShort(ref short value) { Serializes(ref value); }
        public void SerializeInt(ref int value) { Serializei(ref value); }
        public void SerializeFloat(ref float value) { SerializeFloatWithDelta(ref value, 0.00001F); }
        public void SerializeFloatWithDelta(ref float value, float maxDelta) { Serializef(ref value, maxDelta); }
        public void SerializeQuaternion(ref Quaternion value) { SerializeQuaternionWithDelta(ref value, 0.00001F); }
        public void SerializeQuaternionWithDelta(ref Quaternion value, float maxDelta) { INTERNAL_CALL_Serializeq(this, ref value, maxDelta); }
        public void SerializeVector3(ref Vector3 value) { SerializeVector3WithDelta(ref value, 0.00001F); }
        public void SerializeVector3WithDelta(ref Vector3 value, float maxDelta) { INTERNAL_CALL_Serializev(this, ref value, maxDelta); }
        public void SerializePlayer(ref NetworkPlayer value)
        {
            int index = value.index;
            Serializei(ref index);
            value.index = index;
        }
        public void SerializeViewID(ref NetworkViewID viewID) { INTERNAL_CALL_Serializen(this, ref viewID); }

        public extern bool isReading { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isWriting { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
