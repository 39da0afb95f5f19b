// What the text entry control shows: the label gets the visible part of the
// text (composition inline, masked when secret) scrolled so that the caret
// stays in view, and a caret object of its own, a sibling behind the label,
// draws the caret or the selection highlight and blinks.
using System.Collections;
using System.Collections.Generic;

namespace QortaEngine.UI
{
    public partial class TextEntryField
    {
        const string kCaretSuffix = " Caret";

        TextGenerator OwnGenerator
        {
            get
            {
                if (m_OwnGenerator == null)
                    m_OwnGenerator = new TextGenerator();
                return m_OwnGenerator;
            }
        }

        public void MarkCaretDirty() { CanvasRebuildRegistry.QueueGraphicRebuild(this); }

        public bool SelectionVisible()
        {
            int caret = CaretIndexWithComposition, select = SelectIndexWithComposition;
            return caret >= m_VisibleStart && caret <= m_VisibleEnd && select >= m_VisibleStart && select <= m_VisibleEnd;
        }

        void ShowCaret()
        {
            if (!m_EditingActive)
                return;
            m_CaretShown = true;
            m_BlinkStart = Time.unscaledTime;
            StartBlinking();
        }

        void StartBlinking()
        {
            if (!m_EditingActive)
                return;
            if (!(m_BlinkRate > 0f))
            {
                m_CaretShown = true;
                return;
            }
            if (m_BlinkRoutine == null && isActiveAndEnabled)
                m_BlinkRoutine = RunCoroutine(CaretBlinkRoutine());
        }

        IEnumerator CaretBlinkRoutine()
        {
            m_CaretShown = true;
            yield return null;
            while (m_EditingActive && m_BlinkRate > 0f)
            {
                float now = Time.unscaledTime;
                if (m_BlinkStart + 1f / m_BlinkRate < now)
                {
                    m_CaretShown = !m_CaretShown;
                    m_BlinkStart = now;
                    UpdateCaretMesh();
                }
                yield return null;
            }
            m_BlinkRoutine = null;
        }

        internal bool caretShown { get { return m_CaretShown; } }
        internal bool blinking { get { return m_BlinkRoutine != null; } }
        internal RectTransform caretTransform { get { return m_CaretTransform; } }
        internal CanvasRenderer caretRenderer { get { return m_CaretRenderer; } }

        public void RefreshLabel()
        {
            if (m_TextLabel == null || m_TextLabel.font == null)
                return;
            string composition = Input.compositionString ?? string.Empty;
            string full = GetText();
            if (composition.Length > 0)
            {
                int at = m_CaretIndex > full.Length ? full.Length : m_CaretIndex;
                full = full.Substring(0, at) + composition + full.Substring(at);
            }
            string shown = m_InputKind == TextEntryInputKind.MaskedInput ? new string(m_MaskChar, full.Length) : full;
            bool empty = string.IsNullOrEmpty(full);
            if (m_EmptyHint != null)
                m_EmptyHint.enabled = empty;
            if (!m_EditingActive)
            {
                m_VisibleStart = 0;
                m_VisibleEnd = m_CurrentText.Length;
            }
            if (!empty)
            {
                Vector2 extents = m_TextLabel.GetRectTransform().rect.size;
                TextGenerationSettings settings = m_TextLabel.GenerationSettings(extents);
                settings.generateOutOfBounds = true;
                OwnGenerator.PopulateIfChanged(shown, settings);
                FitVisibleRange(OwnGenerator, SelectIndexWithComposition);
                int start = m_VisibleStart > shown.Length ? shown.Length : m_VisibleStart;
                int end = m_VisibleEnd < shown.Length ? m_VisibleEnd : shown.Length;
                shown = shown.Substring(start, end > start ? end - start : 0);
                ShowCaret();
            }
            m_TextLabel.text = shown;
            MarkCaretDirty();
        }

        void FitVisibleRange(TextGenerator generator, int pos)
        {
            Vector2 extents = generator.rectExtents.size;
            if (IsMultiLine)
            {
                var lines = generator.lines;
                int lineCount = generator.lineCount;
                if (lineCount == 0)
                    return;
                int caretLine = LineOfCharIndex(pos, generator);
                int budget = (int)extents.y;
                if (pos >= m_VisibleEnd)
                {
                    m_VisibleEnd = LineEndIndex(generator, caretLine);
                    for (int i = caretLine; i >= 0 && i < lineCount; --i)
                    {
                        budget -= lines[i].height;
                        if (budget < 0)
                            break;
                        m_VisibleStart = LineStartIndex(generator, i);
                    }
                    return;
                }
                if (pos < m_VisibleStart)
                    m_VisibleStart = LineStartIndex(generator, caretLine);
                int first = LineOfCharIndex(m_VisibleStart, generator);
                int last = first;
                m_VisibleEnd = LineEndIndex(generator, last);
                budget -= lines[last].height;
                while (true)
                {
                    if (last < lineCount - 1)
                    {
                        last += 1;
                        if (budget < lines[last].height)
                            break;
                        m_VisibleEnd = LineEndIndex(generator, last);
                        budget -= lines[last].height;
                    }
                    else if (first > 0)
                    {
                        first -= 1;
                        if (budget < lines[first].height)
                            break;
                        m_VisibleStart = LineStartIndex(generator, first);
                        budget -= lines[first].height;
                    }
                    else
                        break;
                }
                return;
            }
            float width = extents.x;
            var chars = generator.characters;
            int visible = generator.visibleCharacterCount;
            if (pos >= m_VisibleEnd)
            {
                m_VisibleEnd = pos < visible ? pos : visible;
                m_VisibleStart = 0;
                for (int i = m_VisibleEnd; i > 0; --i)
                {
                    width -= chars[i - 1].characterWidth;
                    if (width < 0f)
                    {
                        m_VisibleStart = i;
                        break;
                    }
                }
                return;
            }
            if (pos < m_VisibleStart)
                m_VisibleStart = pos;
            m_VisibleEnd = visible;
            for (int i = m_VisibleStart; i < visible; ++i)
            {
                width -= chars[i].characterWidth;
                if (width < 0f)
                {
                    m_VisibleEnd = i;
                    break;
                }
            }
        }

        void UpdateCaretMesh()
        {
            if (!HideSystemInput)
                return;
            if (m_CaretRenderer == null && m_TextLabel != null)
                MakeCaretObject();
            if (m_CaretRenderer == null)
                return;
            BuildCaretOrSelection(m_CaretMesh);
            if (m_CaretMesh.Count > 0)
                m_CaretRenderer.SetVertexListChecked(m_CaretMesh);
            else
                m_CaretRenderer.SetVerticesChecked(null, 0);
            m_CaretMesh.Clear();
        }

        void MakeCaretObject()
        {
            GameObject caret = new GameObject(transform.name + kCaretSuffix);
            caret.hideFlags = HideFlags.NeverSaved;
            caret.transform.SetParent(m_TextLabel.transform.parent, true);
            caret.transform.SetAsFirstSibling();
            caret.layer = gameObject.layer;
            m_CaretTransform = caret.AddComponent<RectTransform>();
            m_CaretRenderer = caret.AddComponent<CanvasRenderer>();
            m_CaretRenderer.SetMaterial(Canvas.GetDefaultCanvasMaterial(), null);
            caret.AddComponent<LayoutHints>().excludeFromLayout = true;
            SyncCaretTransform();
        }

        void SyncCaretTransform()
        {
            if (m_TextLabel == null || m_CaretTransform == null)
                return;
            RectTransform label = m_TextLabel.GetRectTransform();
            RectTransform caret = m_CaretTransform;
            if (caret.localPosition == label.localPosition && caret.localRotation == label.localRotation &&
                caret.localScale == label.localScale && caret.anchorMin == label.anchorMin && caret.anchorMax == label.anchorMax &&
                caret.anchoredPosition == label.anchoredPosition && caret.sizeDelta == label.sizeDelta && caret.pivot == label.pivot)
                return;
            caret.localPosition = label.localPosition;
            caret.localRotation = label.localRotation;
            caret.localScale = label.localScale;
            caret.anchorMin = label.anchorMin;
            caret.anchorMax = label.anchorMax;
            caret.anchoredPosition = label.anchoredPosition;
            caret.sizeDelta = label.sizeDelta;
            caret.pivot = label.pivot;
        }

        public void BuildCaretOrSelection(List<UIVertex> list)
        {
            // A label dropped or destroyed during the edit leaves nothing to draw against.
            if (!m_EditingActive || m_TextLabel == null)
                return;
            Rect rect = m_TextLabel.GetRectTransform().rect;
            Vector2 pivot = TextLabel.AnchorPivot(m_TextLabel.alignment);
            Vector2 refPoint = new Vector2(Mathf.Lerp(rect.minX, rect.maxX, pivot.x), Mathf.Lerp(rect.minY, rect.maxY, pivot.y));
            Vector2 offset = m_TextLabel.SnapPointToPixels(refPoint) - refPoint + new Vector2(rect.size.x * pivot.x, rect.size.y * pivot.y);
            offset.x -= Mathf.Floor(offset.x + 0.5f);
            offset.y -= Mathf.Floor(offset.y + 0.5f);
            if (HasSelection)
                BuildSelection(list, offset);
            else
                BuildCaret(list, offset);
        }

        static float SumLineHeights(int line, TextGenerator gen)
        {
            float sum = 0f;
            var lines = gen.lines;
            int count = gen.lineCount;
            for (int i = 0; i < line && i < count; ++i)
                sum += lines[i].height;
            return sum;
        }

        void BuildCaret(List<UIVertex> list, Vector2 offset)
        {
            if (!m_CaretShown)
                return;
            if (m_CaretQuad == null)
            {
                m_CaretQuad = new UIVertex[4];
                for (int k = 0; k < 4; ++k)
                {
                    m_CaretQuad[k] = UIVertex.defaultVertex;
                    m_CaretQuad[k].color = m_TextLabel.tintColor;
                    m_CaretQuad[k].texCoord0 = Vector2.zero;
                }
            }
            Rect rect = m_TextLabel.GetRectTransform().rect;
            float density = m_TextLabel.pixelDensity;
            float width = 1f;
            float height = m_TextLabel.fontSize;
            int i = CaretIndexWithComposition - m_VisibleStart;
            if (i < 0)
                i = 0;
            TextGenerator gen = m_TextLabel.generator;
            if (gen == null)
                return;
            if (m_TextLabel.bestFit)
                height = gen.fontSizeUsedForBestFit / density;
            float x = 0f;
            var chars = gen.characters;
            if ((i < gen.visibleCharacterCount + 1 || i == 0) && i < chars.Count)
                x = chars[i].cursorPosition.x;
            x /= density;
            if (x > rect.maxX)
                x = rect.maxX;
            int line = LineOfCharIndex(i, gen);
            float y = rect.maxY - SumLineHeights(line, gen) / density;
            m_CaretQuad[0].position = new Vector3(x, y - height, 0f);
            m_CaretQuad[1].position = new Vector3(x + width, y - height, 0f);
            m_CaretQuad[2].position = new Vector3(x + width, y, 0f);
            m_CaretQuad[3].position = new Vector3(x, y, 0f);
            bool shift = offset != Vector2.zero;
            for (int k = 0; k < 4; ++k)
            {
                UIVertex v = m_CaretQuad[k];
                if (shift)
                {
                    v.position.x += offset.x;
                    v.position.y += offset.y;
                }
                list.Add(v);
            }
            Input.compositionCursorPos = new Vector2(x, Screen.height - y);
        }

        void BuildSelection(List<UIVertex> list, Vector2 offset)
        {
            int a = CaretIndexWithComposition - m_VisibleStart;
            int b = SelectIndexWithComposition - m_VisibleStart;
            if (a < 0)
                a = 0;
            if (b < 0)
                b = 0;
            if (a > b)
            {
                int t = a;
                a = b;
                b = t;
            }
            b -= 1;
            TextGenerator gen = m_TextLabel.generator;
            Rect rect = m_TextLabel.GetRectTransform().rect;
            float density = m_TextLabel.pixelDensity;
            int line = LineOfCharIndex(a, gen);
            float height = m_TextLabel.fontSize;
            if (m_TextLabel.bestFit)
                height = gen.fontSizeUsedForBestFit / density;
            TextGenerator own = OwnGenerator;
            if (own.lineCount > 0)
                height = own.lines[0].height;
            if (m_TextLabel.bestFit)
                height = own.fontSizeUsedForBestFit;
            int lineEnd = LineEndIndex(gen, line);
            UIVertex template = UIVertex.defaultVertex;
            template.texCoord0 = Vector2.zero;
            template.color = m_HighlightColor;
            var chars = gen.characters;
            int visible = gen.visibleCharacterCount;
            for (int c = a; c <= b && c < visible; ++c)
            {
                if (c + 1 != lineEnd && c != b)
                    continue;
                float startX = chars[a].cursorPosition.x / density;
                float startY = rect.maxY - SumLineHeights(line, gen) / density;
                float endX = (chars[c].cursorPosition.x + chars[c].characterWidth) / density;
                float endY = startY - height / density;
                if (endX > rect.maxX || endX < rect.minX)
                    endX = rect.maxX;
                AddQuadVertex(list, template, startX, endY, offset);
                AddQuadVertex(list, template, endX, endY, offset);
                AddQuadVertex(list, template, endX, startY, offset);
                AddQuadVertex(list, template, startX, startY, offset);
                a = c + 1;
                line += 1;
                lineEnd = LineEndIndex(gen, line);
            }
        }

        static void AddQuadVertex(List<UIVertex> list, UIVertex template, float x, float y, Vector2 offset)
        {
            template.position = new Vector3(x + offset.x, y + offset.y, 0f);
            list.Add(template);
        }
    }
}
