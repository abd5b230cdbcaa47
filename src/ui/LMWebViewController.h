#pragma once

#include <QPointer>
#include <QUrl>

#include "ui/LMNaviBaseViewController.h"

namespace platform {
class WebView;
}

// The in-app page screen: one page of the web-page host under the title its opener gives, in the
// standard title bar. Openers make a new screen for each opening:
//
//     auto* page = LMWebViewController::initWithAddress(platform::Config::shared().webHost() + "value.html");
//     page->setWebtitle(QStringLiteral("增值服务"));
//     enterViewAction(page);
//
// The page is requested once, when the screen's view is made; the status bar's network activity
// indicator turns while a page loads. A failed load shows nothing and no message.
class LMWebViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    // The whole address, taken as it is; a text that is no valid URL gives a screen that loads nothing.
    static LMWebViewController* initWithAddress(const QString& address);
    static LMWebViewController* initWithURL(const QUrl& url);

    explicit LMWebViewController(const QUrl& url = QUrl(), QWidget* parent = nullptr);
    ~LMWebViewController() override;

    QUrl URL() const { return m_URL; }
    QString webtitle() const { return m_webtitle; }
    // Shown as the screen's title when its view is loaded.
    void setWebtitle(const QString& title) { m_webtitle = title; }

    void loadURL(const QUrl& url);
    // Made on first use; it fills the whole screen.
    platform::WebView* webView();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QUrl m_URL;
    QString m_webtitle;
    QPointer<platform::WebView> m_webView;
};
