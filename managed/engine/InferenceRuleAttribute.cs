// Names the rule by which a member's value is inferred.
using System;

namespace QortaEngine
{
    public sealed class InferenceRuleAttribute : Attribute
    {
        readonly string m_RuleName;

        public InferenceRuleAttribute(Enum rule) { m_RuleName = rule.ToString(); }
        public InferenceRuleAttribute(string ruleName) { m_RuleName = ruleName; }

        public string rule { get { return m_RuleName; } }

        public override string ToString() { return m_RuleName; }
    }
}
