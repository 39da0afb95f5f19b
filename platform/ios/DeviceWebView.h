// The headless device's web view and the system button beside it: a web view
// that records the request or HTML text it was asked to load and tells its
// delegate when a load starts, finishes or fails, and a button with a title
// and a touch-up-inside action. Nothing fetches or draws a page: tests and the
// player finish and fail loads and press the button. Main thread only.
#pragma once

#include "platform/ios/DeviceTouch.h"

#include <functional>
#include <string>

class DeviceWebView;

class DeviceWebViewDelegate
{
public:
    virtual ~DeviceWebViewDelegate() = default;
    virtual void WebViewDidStartLoad(DeviceWebView* webView) = 0;
    virtual void WebViewDidFinishLoad(DeviceWebView* webView) = 0;
    virtual void WebViewDidFailLoad(DeviceWebView* webView, const std::string& description) = 0;
};

class DeviceWebView : public DeviceView
{
public:
    using DeviceView::DeviceView;

    bool whiteBackground = false;
    bool scalesPageToFit = false;
    DeviceWebViewDelegate* delegate = nullptr;

    // A request for the URL: the load starts at once.
    void LoadRequest(const std::string& url);
    void LoadHTMLString(const std::string& html, const std::string& baseURL);
    const std::string& RequestedURL() const { return m_URL; }
    const std::string& LoadedHTML() const { return m_HTML; }
    int LoadCount() const { return m_Loads; }

    // The load under way ends.
    void FinishLoad();
    void FailLoad(const std::string& description);

private:
    std::string m_URL;
    std::string m_HTML;
    int m_Loads = 0;
};

class DeviceButton : public DeviceView
{
public:
    DeviceButton(int buttonType, float x, float y, float width, float height)
        : DeviceView(x, y, width, height), m_ButtonType(buttonType)
    {
    }

    int ButtonType() const { return m_ButtonType; }
    std::string title;
    bool clearBackground = false;
    // The control event the action was added for (64 touch up inside).
    int actionEvents = 0;
    std::function<void()> action;

    // A touch lifted inside the button.
    void TouchUpInside();

private:
    int m_ButtonType;
};
