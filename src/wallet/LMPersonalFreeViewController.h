#pragma once

#include <QLineEdit>
#include <QList>
#include <QPointer>

#include <optional>

#include "services/LMPendingRequest.h"
#include "ui/LMNaviBaseViewController.h"
#include "wallet/LMFreePayPass.h"
#include "wallet/LMGetFreePayPass.h"

#include "platform/AlertController.h"
#include "platform/Switch.h"
#include "wallet/LMPersonalFreeTableView.h"

// The password-free limit: a switch that turns password-free payment off, the limits the server
// offers, and a limit of the user's own. Choosing or entering a limit asks for the payment password
// in an alert first; switching off does not. Keeps nothing on the device.
class LMPersonalFreeViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    // A row of the table; section 1 holds the offered limits.
    struct IndexPath
    {
        int section = 0;
        int row = 0;
    };

    explicit LMPersonalFreeViewController(QWidget* parent = nullptr);

    QString userCode() const { return m_userCode; }
    QString lookupName() const { return m_lookupName; }
    const std::optional<LMGetFreePayPass>& getFree() const { return m_getFree; }
    const QList<LMFreePayPass>& freeArr() const { return m_freeArr; }
    const std::optional<LMFreePayPass>& freePass() const { return m_freePass; }
    const std::optional<IndexPath>& indexPath() const { return m_indexPath; }
    void setUserFreeMoney(const LMGetFreePayPass& state) { m_userFreeMoney = state; }

    platform::Switch* switchButton();
    QLineEdit* textField();
    LMPersonalFreeTableView* contentTableView() const { return m_contentTableView; }
    platform::AlertController* alert_payWD() const { return m_alert_payWD; }
    QLineEdit* textField_payWD() const { return m_textField_payWD; }

    void loadData();
    void getFreePayPassArray();
    void switchAction(bool on);
    void close();
    void tableViewDidSelectRow(int section, int row);
    void done();
    void inPutPayPassWD();
    void serverSetFreePass(const QString& payPsw);
    void submmit(const QString& payPsw);

    // The platform's reading of a text as a truth value: after white space, a sign and leading zeros,
    // the first character is Y or T (either case) or a digit 1 to 9.
    static bool textBoolValue(const QString& text);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The custom amount's field over its cell, side margins kept.
    void placeCustomField();

private:
    void createContentTableView();
    // The list from under the title to the bottom of the screen.
    void fillToBottom();
    void reloadTable();
    void clearChoiceTicks();
    void tickRow(const IndexPath& path);
    void alertButtonTapped(const QString& title, const QString& password);
    void showToast(const QString& text);
    bool toastsAllowed() const;
    void keyboardWillShow(double height);
    void keyboardWillHide();

    QString m_userCode;
    QString m_lookupName;
    std::optional<LMGetFreePayPass> m_getFree;
    QList<LMFreePayPass> m_freeArr;
    std::optional<LMFreePayPass> m_freePass;
    std::optional<IndexPath> m_indexPath;
    std::optional<LMGetFreePayPass> m_userFreeMoney;
    QPointer<platform::Switch> m_switchButton;
    QPointer<QLineEdit> m_textField;
    QPointer<LMPersonalFreeTableView> m_contentTableView;
    QPointer<platform::AlertController> m_alert_payWD;
    QPointer<QLineEdit> m_textField_payWD;
    QPointer<QLineEdit> m_activeField;
    double m_scaleWidth = 1;
    double m_cellHeight = 48;
    double m_contentY = 64;
    int m_keyboardHeight = 0;
    bool m_keyboardIsShowing = false;
    LMPendingRequest m_state;
    LMPendingRequest m_limits;
    LMPendingRequest m_close;    // by the switch or the "0" row
    LMPendingRequest m_setLimit; // a listed or a custom limit
};
