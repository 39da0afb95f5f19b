// A proportional-integral-derivative controller steering a value (or an angle
// in degrees) toward a target. No time step enters: the integral is a plain
// sum of errors and the derivative a plain difference, so the gains are per
// update and updates are expected at a steady rate.
using QortaEngine;

namespace QorExtensions
{
    public class PidController
    {
        public float kp = 0.5f;
        public float ki;
        public float kd;
        public float target;
        public float current;
        public float output;

        readonly bool angular;
        float lastError;
        float integral;

        public PidController() {}

        public PidController(bool angular) { this.angular = angular; }

        public float Integral { get { return integral; } }

        public float Update(float current)
        {
            this.current = current;
            return Compute();
        }

        public float Update(float current, float target)
        {
            this.current = current;
            this.target = target;
            return Compute();
        }

        public float Compute()
        {
            float error = angular ? Mathf.AngleDifference(current, target) : target - current;
            integral += error;
            float result = kp * error + ki * integral + kd * (error - lastError);
            output = result;
            lastError = error;
            return result;
        }
    }
}
