// Drives a scene's UI input: each frame it ticks its input modules, picks the
// one that processes input and lets it turn input into events. It owns the
// selection and sorts every raycaster's hits into one list. One event system
// is active at a time: the first enabled while none is.
using System.Collections.Generic;
using System.Text;

namespace QortaEngine.EventSystems
{
    public class UIEventSystem : UIComponentBase
    {
        List<InputModuleBase> m_Modules = new List<InputModuleBase>();
        InputModuleBase m_ActiveModule;
        [SerializeField] GameObject m_InitialSelection;
        GameObject m_Selection;
        GameObject m_PreviousSelection;
        BaseEventData m_BaseEventData;
        [SerializeField] bool m_NavigationEnabled = true;
        [SerializeField] int m_DragThresholdPixels = 5;
        bool m_SelectionInProgress;

        static UIEventSystem s_ActiveSystem;
        static readonly System.Comparison<RaycastResult> s_ResultOrder = CompareResults;

        protected UIEventSystem() {}

        public static UIEventSystem activeSystem { get { return s_ActiveSystem; } set { s_ActiveSystem = value; } }

        public bool navigationEnabled { get { return m_NavigationEnabled; } set { m_NavigationEnabled = value; } }
        public int dragThresholdPixels { get { return m_DragThresholdPixels; } set { m_DragThresholdPixels = value; } }
        public InputModuleBase activeModule { get { return m_ActiveModule; } }
        public GameObject initialSelection { get { return m_InitialSelection; } set { m_InitialSelection = value; } }
        public GameObject selection { get { return m_Selection; } }
        public GameObject previousSelection { get { return m_PreviousSelection; } }
        public bool selectionInProgress { get { return m_SelectionInProgress; } }

        public BaseEventData baseEventData
        {
            get
            {
                if (m_BaseEventData == null)
                    m_BaseEventData = new BaseEventData(this);
                return m_BaseEventData;
            }
        }

        public void RefreshModules()
        {
            CollectComponentsTypedIntoList(m_Modules);
            for (int i = m_Modules.Count - 1; i >= 0; --i)
                if (!m_Modules[i] || !m_Modules[i].IsActive())
                    m_Modules.RemoveAt(i);
        }

        public void SetSelection(GameObject target) { SetSelection(target, baseEventData); }

        // A change asked for from inside a select or deselect handler is refused.
        public void SetSelection(GameObject target, BaseEventData eventData)
        {
            if (m_SelectionInProgress)
            {
                Debug.LogLevel2("Selecting " + target + " was refused: a selection change is already running.");
                return;
            }
            m_SelectionInProgress = true;
            // By reference: a destroyed selection compares equal to null, and
            // letting go of it must still clear it.
            if (ReferenceEquals(target, m_Selection))
            {
                m_SelectionInProgress = false;
                return;
            }
            GameObject old = m_Selection;
            EventExecutor.Execute(old, eventData, EventExecutor.deselectCall);
            m_PreviousSelection = old;
            m_Selection = target;
            EventExecutor.Execute(target, eventData, EventExecutor.selectCall);
            m_SelectionInProgress = false;
        }

        public void RaycastEverything(PointerEventData eventData, List<RaycastResult> results)
        {
            results.Clear();
            List<RaycasterBase> raycasters = RaycasterRegistry.all;
            for (int i = 0; i < raycasters.Count; ++i)
            {
                RaycasterBase raycaster = raycasters[i];
                if (raycaster == null || !raycaster.IsActive())
                    continue;
                raycaster.CastRay(eventData, results);
            }
            results.Sort(s_ResultOrder);
        }

        public bool IsPointerOverObject() { return IsPointerOverObject(-1); }

        public bool IsPointerOverObject(int pointerKey)
        {
            if (m_ActiveModule == null)
                return false;
            return m_ActiveModule.IsPointerOverObject(pointerKey);
        }

        // Negative when lhs comes first: the nearer camera layer, the raycaster's
        // priorities, then the renderer's sorting, the drawable's depth, the
        // distance and the order the hits were found in.
        public static int CompareResults(RaycastResult lhs, RaycastResult rhs)
        {
            // A result built without a raycaster (or whose raycaster died) has
            // no camera or priorities to weigh: it is ordered by its own fields.
            RaycasterBase lhsCaster = lhs.raycaster, rhsCaster = rhs.raycaster;
            if (!ReferenceEquals(lhsCaster, rhsCaster) && lhsCaster && rhsCaster)
            {
                Camera lhsCamera = lhsCaster.viewCamera;
                Camera rhsCamera = rhsCaster.viewCamera;
                if (lhsCamera != null && rhsCamera != null && lhsCamera.depth != rhsCamera.depth)
                    return lhsCamera.depth < rhsCamera.depth ? 1 : -1;
                int lhsPriority = lhsCaster.SortPriority, rhsPriority = rhsCaster.SortPriority;
                if (lhsPriority != rhsPriority)
                    return rhsPriority.CompareTo(lhsPriority);
                lhsPriority = lhsCaster.RenderPriority;
                rhsPriority = rhsCaster.RenderPriority;
                if (lhsPriority != rhsPriority)
                    return rhsPriority.CompareTo(lhsPriority);
            }
            if (lhs.sortLayerId != rhs.sortLayerId)
                return rhs.sortLayerId.CompareTo(lhs.sortLayerId);
            if (lhs.sortOrder != rhs.sortOrder)
                return rhs.sortOrder.CompareTo(lhs.sortOrder);
            if (lhs.graphicDepth != rhs.graphicDepth)
                return rhs.graphicDepth.CompareTo(lhs.graphicDepth);
            if (lhs.hitDistance != rhs.hitDistance)
                return lhs.hitDistance.CompareTo(rhs.hitDistance);
            return lhs.hitIndex.CompareTo(rhs.hitIndex);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            if (s_ActiveSystem == null)
                s_ActiveSystem = this;
        }

        protected override void OnDisable()
        {
            if (m_ActiveModule != null)
            {
                m_ActiveModule.OnModuleDeactivated();
                m_ActiveModule = null;
            }
            if (ReferenceEquals(s_ActiveSystem, this))
                s_ActiveSystem = null;
            base.OnDisable();
        }

        public void TickAllModules()
        {
            for (int i = 0; i < m_Modules.Count; ++i)
                if (m_Modules[i])
                    m_Modules[i].TickModule();
        }

        public void SwitchModule(InputModuleBase module)
        {
            if (module == m_ActiveModule)
                return;
            if (m_ActiveModule)
                m_ActiveModule.OnModuleDeactivated();
            if (module)
                module.OnModuleActivated();
            m_ActiveModule = module;
        }

        // The frame a module is switched to processes no input.
        protected virtual void Update()
        {
            if (!ReferenceEquals(s_ActiveSystem, this))
                return;
            TickAllModules();
            bool changed = false;
            for (int i = 0; i < m_Modules.Count; ++i)
            {
                InputModuleBase module = m_Modules[i];
                if (module.IsSupportedHere() && module.WantsActivation())
                {
                    if (module != m_ActiveModule)
                    {
                        SwitchModule(module);
                        changed = true;
                    }
                    break;
                }
            }
            if (m_ActiveModule == null)
            {
                for (int i = 0; i < m_Modules.Count; ++i)
                {
                    if (m_Modules[i].IsSupportedHere())
                    {
                        SwitchModule(m_Modules[i]);
                        changed = true;
                        break;
                    }
                }
            }
            if (!changed && m_ActiveModule)
                m_ActiveModule.ProcessFrame();
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.AppendLine("selection: " + m_Selection);
            text.AppendLine("previous selection: " + m_PreviousSelection);
            text.AppendLine();
            text.AppendLine();
            text.AppendLine(m_ActiveModule != null ? m_ActiveModule.ToString() : "no input module is active");
            return text.ToString();
        }
    }
}
