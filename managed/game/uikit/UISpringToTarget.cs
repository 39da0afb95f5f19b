// Moves its object towards a destination with the kit's frame-rate-independent
// spring, stops exactly on it once the remaining distance is small against
// the distance it started from, then reports its arrival and switches itself
// off. Panels use it to pull content into view.
using System;
using QortaEngine;

public class UISpringToTarget : MonoBehaviour
{
    public Action onArrived;
    public GameObject arrivalReceiver;
    public string arrivalMessage;
    protected Transform cachedTransform;
    public Vector3 destination;
    public float stiffness = 10f;
    public bool moveInWorld;
    public bool useRealTime;
    // Keeping a scroll area in step while moving comes with the scroll areas.
    public bool followScrollArea;
    // Squared distance at which the move ends; 0 until the first frame
    // after a start measures it.
    public float stopThreshold;

    // The mover whose arrival is being reported, none outside the report.
    public static UISpringToTarget reportingMover;

    // Squared fractions of the starting distance: about 3.2 % of it in world
    // space, 0.32 % in local space.
    const float WorldStopFraction = 0.001f;
    const float LocalStopFraction = 1e-5f;

    // A running mover keeps the threshold of its first start.
    public static UISpringToTarget StartSpring(GameObject go, Vector3 position, float stiffness)
    {
        UISpringToTarget mover = UiTools.EnsureComponent<UISpringToTarget>(go);
        mover.destination = position;
        mover.stiffness = stiffness;
        mover.onArrived = null;
        if (!mover.enabled)
        {
            mover.stopThreshold = 0f;
            mover.enabled = true;
        }
        return mover;
    }

    public void ReportArrival()
    {
        reportingMover = this;
        try
        {
            if (onArrived != null)
                onArrived();
            if (arrivalReceiver != null && !string.IsNullOrEmpty(arrivalMessage))
                arrivalReceiver.SendMessage(arrivalMessage, this, SendMessageOptions.NoReceiverRequired);
        }
        finally
        {
            reportingMover = null;
        }
    }

    protected void Start() { cachedTransform = transform; }

    protected void Update()
    {
        Step(useRealTime ? UiRealTime.Delta() : Time.deltaTime);
    }

    // One frame of dt seconds; frames above a second count as one.
    public void Step(float dt)
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        Vector3 p = moveInWorld ? cachedTransform.position : cachedTransform.localPosition;
        if (stopThreshold == 0f)
            stopThreshold = (destination - p).lengthSquared * (moveInWorld ? WorldStopFraction : LocalStopFraction);
        p = UiMath.SpringTowards(p, destination, stiffness, dt);
        bool arrived = stopThreshold >= (destination - p).lengthSquared;
        if (arrived)
            p = destination;
        if (moveInWorld)
            cachedTransform.position = p;
        else
            cachedTransform.localPosition = p;
        // Switched off before the report, so that a move started again from
        // it runs on (with a new threshold) instead of being switched off.
        if (arrived)
        {
            enabled = false;
            ReportArrival();
        }
    }
}
