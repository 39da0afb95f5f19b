// The headless web view's loads and the button's action.
#include "platform/ios/DeviceWebView.h"

// Loads only record their content and count themselves; the owner ends one by calling FinishLoad
// or FailLoad, which inform the delegate if set.
void DeviceWebView::LoadRequest(const std::string& url)
{
    m_URL = url;
    m_HTML.clear();
    ++m_Loads;
    if (delegate != nullptr)
        delegate->WebViewDidStartLoad(this);
}

// Keeps the previous URL and, unlike LoadRequest, sends no start notice.
void DeviceWebView::LoadHTMLString(const std::string& html, const std::string&)
{
    m_HTML = html;
    ++m_Loads;
}

void DeviceWebView::FinishLoad()
{
    if (delegate != nullptr)
        delegate->WebViewDidFinishLoad(this);
}

void DeviceWebView::FailLoad(const std::string& description)
{
    if (delegate != nullptr)
        delegate->WebViewDidFailLoad(this, description);
}

void DeviceButton::TouchUpInside()
{
    if ((actionEvents & 64) != 0 && action)
        action();
}
