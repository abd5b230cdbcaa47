#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <array>
#include <memory>

#include "services/LMPendingRequest.h"
#include "ui/BundlePictureAhead.h"
#include "ui/LMNaviBaseViewController.h"

class LMMyPageViewController;
class LMUserInfo;

// The home screen: a full-screen picture with six touch targets, one per main function.
class LMMainViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMMainViewController(QWidget* parent = nullptr);
    ~LMMainViewController() override;

    // The user of this screen's last refresh; null until one succeeded.
    std::shared_ptr<LMUserInfo> userInfo() const { return m_userInfo; }

    float centerX() const { return m_centerX; }
    float centerY() const { return m_centerY; }
    float parkDefX() const { return m_parkDefX; }
    float parkHeight() const { return m_parkHeight; }

    // Opens the entry of that tag (1000 to 1005); any other tag does nothing.
    void menuButtonClicked(int tag);

    // The background picture for a phone whose screen's longer side is that many points.
    static QString backgroundImageForLongerSide(int points);

    static constexpr int kEntryCount = 5; // the entries beside the quick-park button, 1001 to 1005

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void initView();
    void backImageView();
    void menuButtons();
    void setLayoutMenu(const QString& menu, const QRectF& buttonRect, const QRectF& labelRect, const QPixmap& image,
                       int buttonTag);
    void observePushService();
    void initUserHead();
    void initXtoken();

    float m_centerY = 0;
    float m_centerX = 0;
    float m_parkDefX = 0;
    float m_parkHeight = 0;
    float m_widthBL = 1;
    float m_heightBL = 1;
    QSizeF m_reference;
    std::shared_ptr<LMUserInfo> m_userInfo;
    // The personal centre opened from here, while it lives: a record that arrives later reaches it.
    QPointer<LMMyPageViewController> m_personalCentre;
    BundlePictureAhead m_background;
    BundlePictureAhead m_node;                                   // "main/icon_c"
    std::array<BundlePictureAhead, kEntryCount> m_entryPictures; // taken by menuButtons()
    LMPendingRequest m_userDetail;                               // "/user/detail"
    LMPendingRequest m_avatarDownload;
};
