// Runs the stand-in's answers on the next frame, from a hidden game object.
using System;
using System.Collections.Generic;
using QortaEngine;

namespace MediationKit
{
    public class KitFrames : MonoBehaviour
    {
        static KitFrames s_Instance;
        readonly List<Action> m_Next = new List<Action>();

        public static void Next(Action action)
        {
            if (s_Instance == null)
            {
                GameObject holder = new GameObject("MediationKitFrames", typeof(KitFrames));
                holder.hideFlags = HideFlags.HiddenNeverSaved;
                DontDestroyOnLoad(holder);
                s_Instance = holder.GetComponent<KitFrames>();
            }
            s_Instance.m_Next.Add(action);
        }

        void Update()
        {
            if (m_Next.Count == 0)
                return;
            Action[] due = m_Next.ToArray();
            m_Next.Clear();
            foreach (Action action in due)
                action();
        }
    }
}
