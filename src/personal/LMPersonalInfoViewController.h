#pragma once

#include <QImage>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include <memory>

#include "services/LMPendingRequest.h"
#include "services/LMResult.h"
#include "ui/LMNaviBaseViewController.h"

class LMUserInfo;
#include "ui/ModalWaitView.h"

// Personal information "我的信息": the avatar (picked from a file and uploaded), the nickname (changed in
// an alert) and the phone number of the driver.
class LMPersonalInfoViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    static constexpr int kNicknameLength = 12;

    explicit LMPersonalInfoViewController(QWidget* parent = nullptr);
    ~LMPersonalInfoViewController() override;

    // The personal centre's record (possibly null), shared with it.
    void setUserInfo(std::shared_ptr<LMUserInfo> userInfo) { m_userInfo = std::move(userInfo); }
    std::shared_ptr<LMUserInfo> userInfo() const { return m_userInfo; }

    // The first 12 characters of the text, never ending on half a surrogate pair.
    static QString cutNickname(const QString& text);
    // "MEB0" + yyMMddHHmmss of now + the stored account + ".png".
    static QString uploadName();

    QPushButton* rowButton(int row) const { return m_rows.value(row); }
    QLabel* imageView_userHead() const { return m_imageView_userHead; }
    QLabel* detailLabel(int row) const { return m_details.value(row); }
    QString string_nickerDefault() const { return m_string_nickerDefault; }
    ModalWaitView* view_wait() const { return m_view_wait; }
    QString xtoken() const { return m_xtoken; }

    // Row taps: the avatar's action sheet and the nickname alert.
    void changeHeadImage();
    void showNicknameAlert(const QString& text = QString());
    // A picture from the picker (null: nothing picked).
    void imagePickerDidFinish(const QImage& image);
    // Rebuilds the row's right side.
    void reloadRow(int row);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void actionSheetClicked(int buttonIndex);
    void submitNickname(const QString& text);
    void uploadImage(const QString& stagingPath, const QString& name);
    static void uploadFinished(QPointer<LMPersonalInfoViewController> screen, std::shared_ptr<LMUserInfo> user,
                               const QString& stagingPath, const QString& pngPath, const QString& name,
                               const LMResult& result);
    // The dormant logout button under the table; nothing makes it.
    QPushButton* createLogoutButton();

    std::shared_ptr<LMUserInfo> m_userInfo;
    QString m_string_nickerDefault = QStringLiteral("未设置");
    QPixmap m_image_userDefault;
    QString m_xtoken;
    float m_widthBL = 1;
    float m_heightBL = 1;
    double m_cellHeight = 40;
    QList<QPointer<QPushButton>> m_rows;
    QList<QPointer<QLabel>> m_details;
    QPointer<QLabel> m_imageView_userHead;
    QPointer<ModalWaitView> m_view_wait;
    LMPendingRequest m_nicknameChange;
    LMPendingRequest m_avatarChange; // the new picture's name, once its upload is done
};
