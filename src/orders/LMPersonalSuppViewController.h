#pragma once

#include "orders/LMArrearsSuppPage.h"
#include "services/LMPendingRequest.h"

// The container's first page: every arrears order of the signed-in account, ticked and paid from his
// balance. Reloads on "reloadPersonal" (with the progress indicator) and posts "reloadProxy" after paying.
class LMPersonalSuppViewController : public LMArrearsSuppPage
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 1000;
    static constexpr int kPageSizeAfterPayment = 100;

    explicit LMPersonalSuppViewController(QWidget* parent = nullptr);

    void requestList(int page, int pagesize);
    // "reloadPersonal": the whole list again, with the progress indicator.
    void reloadData();

protected:
    void viewDidLoad() override;
    QJsonObject paymentBody(const QString& password) const override;
    QString nothingTickedAtSubmission() const override;
    void paid() override;

private:
    void initView();
    LMPendingRequest m_list;
};
