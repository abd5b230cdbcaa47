#pragma once

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QVariantMap>

#include <memory>

#include "ui/LMNaviBaseViewController.h"

class LMUserInfo;

// The personal centre: the driver's avatar, nickname and phone on a blue header with the buttons to
// personal information and account management, over a grid of four entries.
class LMMyPageViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMMyPageViewController(QWidget* parent = nullptr);

    // The main menu's user record (possibly null), shared with it; set before the screen is pushed, and
    // again when the record arrives while the screen is open (the head shows it then).
    void setUserInfo(std::shared_ptr<LMUserInfo> userInfo);
    std::shared_ptr<LMUserInfo> userInfo() const { return m_userInfo; }

    // The grid's entries: "image" and "title" of each, in grid order.
    static const QList<QVariantMap>& collectArray();

    QLabel* iconImage() const { return m_iconImage; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* phoneLabel() const { return m_phoneLabel; }
    QPushButton* userInfoButton() const { return m_userInfoButton; }
    QPushButton* accountManageButton() const { return m_accountManageButton; }
    QPushButton* gridItem(int item) const { return m_gridItems.value(item); }
    QString xtoken() const { return m_xtoken; }

    // Header buttons by tag (1000 personal information, 2000 account management) and grid items.
    void headButtonAction(int tag);
    void didSelectItem(int item);
    // The names and the avatar from the record and the avatar files.
    void refreshHead();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QWidget* createHeadView();
    QPushButton* createHeadButton(int tag, const QString& title, const QString& icon, QWidget* parent);
    QWidget* createCollectionView(double gridHeight);

    std::shared_ptr<LMUserInfo> m_userInfo;
    QString m_xtoken;
    float m_widthBL = 1;
    float m_heightBL = 1;
    double m_headHeight = 0;
    double m_footHeight = 0;
    QPointer<QWidget> m_headView;
    QPointer<QLabel> m_iconImage;
    QPointer<QLabel> m_nameLabel;
    QPointer<QLabel> m_phoneLabel;
    QPointer<QPushButton> m_userInfoButton;
    QPointer<QPushButton> m_accountManageButton;
    QList<QPointer<QPushButton>> m_gridItems;
    QPointer<QWidget> m_barStrip;
};
