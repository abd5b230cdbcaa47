#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <optional>

#include "services/LMPendingRequest.h"
#include "ui/LMNaviBaseViewController.h"
#include "wallet/LMGetFreePayPass.h"

class LMPersonalFreeViewController;

// Convenient payment: one row with the password-free limit per payment, which opens the password-free
// screen. The cell builder also makes the automatic-deduction row, though the table shows one row
// only. Every appearance asks for the state again.
class LMPersonalSafeViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMPersonalSafeViewController(QWidget* parent = nullptr);

    const std::optional<LMGetFreePayPass>& getFree() const { return m_getFree; }
    QWidget* contentView() const { return m_contentView; }
    LMPersonalFreeViewController* safeAvoidPassView() const { return m_safeAvoidPassView; }

    void loadData();
    // The table's rows: the one it shows (0) and the automatic-deduction row (1) it never asks for.
    int numberOfRows() const { return 1; }
    QWidget* cellForRow(int row);
    void didSelectRow(int row);
    // The check box of the automatic-deduction row.
    void autoPayAction(QPushButton* sender);

    static QString checkboxImageName(bool on);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void reloadTable();
    void showToast(const QString& text);
    bool isAutoOn() const;

    std::optional<LMGetFreePayPass> m_getFree;
    QPointer<QWidget> m_contentView;
    QPointer<LMPersonalFreeViewController> m_safeAvoidPassView;
    double m_scaleWidth = 1;
    double m_cellHeight = 48;
    double m_contentY = 0;
    LMPendingRequest m_state;
    LMPendingRequest m_autoPay;
};
