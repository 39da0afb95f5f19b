// A particle system component: playback with or without its child systems,
// the main settings, emission and the live particles as records.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class ParticleSystem : Component
    {
        // The 84-byte record the engine copies particles in and out of; its
        // field order is the engine's.
        public struct Particle
        {
#pragma warning disable 0649, 0169 // filled and read by the engine
            Vector3 m_Position;
            Vector3 m_Velocity;
            Vector3 m_AnimatedVelocity;
            Vector3 m_AxisOfRotation;
            float m_Rotation;
            float m_AngularVelocity;
            float m_Size;
            Color32 m_Color;
            uint m_RandomSeed;
            float m_Lifetime;
            float m_StartLifetime;
            float m_EmitAccumulator0;
            float m_EmitAccumulator1;
#pragma warning restore 0649, 0169

            public Vector3 position { get { return m_Position; } set { m_Position = value; } }
            public Vector3 velocity { get { return m_Velocity; } set { m_Velocity = value; } }
            public float lifetime { get { return m_Lifetime; } set { m_Lifetime = value; } }
            public float startLifetime { get { return m_StartLifetime; } set { m_StartLifetime = value; } }
            public float size { get { return m_Size; } set { m_Size = value; } }
            public Vector3 axisOfRotation { get { return m_AxisOfRotation; } set { m_AxisOfRotation = value; } }
            // Degrees outside, radians inside; each product in double, then float.
            public float rotation
            {
                get { return (float)((double)m_Rotation * (double)57.29578f); }
                set { m_Rotation = (float)((double)value * (double)0.017453292f); }
            }
            public float angularVelocity
            {
                get { return (float)((double)m_AngularVelocity * (double)57.29578f); }
                set { m_AngularVelocity = (float)((double)value * (double)0.017453292f); }
            }
            public Color32 color { get { return m_Color; } set { m_Color = value; } }
            public uint randomSeed { get { return m_RandomSeed; } set { m_RandomSeed = value; } }
            // The seed's 32 bits as a float.
            public float randomValue
            {
                get { return BitConverter.ToSingle(BitConverter.GetBytes(m_RandomSeed), 0); }
                set { m_RandomSeed = BitConverter.ToUInt32(BitConverter.GetBytes(value), 0); }
            }
            public Vector3 currentPosition { get { return m_Position; } }
            public Vector3 currentVelocity { get { return m_Velocity; } }
            public Vector3 animatedVelocity { get { return m_AnimatedVelocity; } }
        }

        public extern float startDelay { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isStopped { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isPaused { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool loop { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool playOnAwake { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float time { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float duration { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float playbackSpeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int particleCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int safeCollisionEventSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool enableEmission { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float emissionRate { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float startSpeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float startSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float startRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float startLifetime { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float gravityModifier { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int maxParticles { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern ParticleSimulationFrame simulationSpace { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern uint randomSeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public Color startColor
        {
            get { Color value; INTERNAL_get_startColor(out value); return value; }
            set { INTERNAL_set_startColor(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_startColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_startColor(ref Color value);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetParticles(Particle[] particles, int size);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int GetParticles(Particle[] particles);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int GetCollisionEvents(GameObject go, ParticleCollisionEvent[] collisionEvents);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Component InstanceIDToCollider(int instanceID);

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_Simulate(float t, bool restart);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_Play();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_Stop();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_Pause();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_Clear();
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool Internal_IsAlive();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Emit(ParticleSystem self, int count);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_Emit(ref Particle particle);

        public void Simulate(float t, bool withChildren, bool restart)
        {
            if (!withChildren) { Internal_Simulate(t, restart); return; }
            ParticleSystem[] systems = GetParticleSystems(this);
            for (int i = 0; i < systems.Length; i++)
                systems[i].Internal_Simulate(t, restart);
        }
        public void SimulateRestart(float t, bool withChildren) { Simulate(t, withChildren, true); }
        public void SimulateWithChildren(float t) { Simulate(t, true, true); }

        public void Play(bool withChildren)
        {
            if (!withChildren) { Internal_Play(); return; }
            ParticleSystem[] systems = GetParticleSystems(this);
            for (int i = 0; i < systems.Length; i++)
                systems[i].Internal_Play();
        }
        public void PlayWithChildren() { Play(true); }

        public void Stop(bool withChildren)
        {
            if (!withChildren) { Internal_Stop(); return; }
            ParticleSystem[] systems = GetParticleSystems(this);
            for (int i = 0; i < systems.Length; i++)
                systems[i].Internal_Stop();
        }
        public void StopWithChildren() { Stop(true); }

        public void Pause(bool withChildren)
        {
            if (!withChildren) { Internal_Pause(); return; }
            ParticleSystem[] systems = GetParticleSystems(this);
            for (int i = 0; i < systems.Length; i++)
                systems[i].Internal_Pause();
        }
        public void PauseWithChildren() { Pause(true); }

        public void Clear(bool withChildren)
        {
            if (!withChildren) { Internal_Clear(); return; }
            ParticleSystem[] systems = GetParticleSystems(this);
            for (int i = 0; i < systems.Length; i++)
                systems[i].Internal_Clear();
        }
        public void ClearWithChildren() { Clear(true); }

        public bool IsAlive(bool withChildren)
        {
            if (!withChildren)
                return Internal_IsAlive();
            ParticleSystem[] systems = GetParticleSystems(this);
            for (int i = 0; i < systems.Length; i++)
                if (systems[i].Internal_IsAlive())
                    return true;
            return false;
        }
        public bool IsAliveWithChildren() { return IsAlive(true); }

        public void EmitCount(int count) { INTERNAL_CALL_Emit(this, count); }

        public void EmitOne(Vector3 position, Vector3 velocity, float size, float lifetime, Color32 color)
        {
            Particle particle = new Particle();
            particle.position = position;
            particle.velocity = velocity;
            particle.lifetime = lifetime;
            particle.startLifetime = lifetime;
            particle.size = size;
            particle.rotation = 0f;
            particle.angularVelocity = 0f;
            particle.color = color;
            particle.randomSeed = 5;
            Internal_Emit(ref particle);
        }

        public void EmitParticle(Particle particle) { Internal_Emit(ref particle); }

        // The root and, depth first, every descendant reached through children
        // that have a particle system themselves; null for a destroyed root.
        internal static ParticleSystem[] GetParticleSystems(ParticleSystem root)
        {
            if (!root)
                return null;
            List<ParticleSystem> list = new List<ParticleSystem>();
            list.Add(root);
            GetDirectParticleSystemChildrenRecursive(root.transform, list);
            return list.ToArray();
        }

        static void GetDirectParticleSystemChildrenRecursive(Transform transform, List<ParticleSystem> systems)
        {
            foreach (Transform child in transform)
            {
                ParticleSystem system = child.gameObject.GetComponent<ParticleSystem>();
                if (system != null)
                {
                    systems.Add(system);
                    GetDirectParticleSystemChildrenRecursive(child, systems);
                }
            }
        }
    }

    public enum ParticleSimulationFrame
    {
        Local = 0,
        World = 1,
    }

    // A particle's collision as the engine recorded it, in world space.
    public struct ParticleCollisionEvent
    {
#pragma warning disable 0649 // filled by the engine
        Vector3 m_Intersection;
        Vector3 m_Normal;
        Vector3 m_Velocity;
        int m_ColliderInstanceID;
#pragma warning restore 0649

        public Vector3 intersection { get { return m_Intersection; } }
        public Vector3 normal { get { return m_Normal; } }
        public Vector3 velocity { get { return m_Velocity; } }
        public Collider collider { get { return ParticleSystem.InstanceIDToCollider(m_ColliderInstanceID) as Collider; } }
    }
}
