#pragma once

#include <QString>

#include "ui/LMNaviBaseViewController.h"

// More services: five panels opening the message centre, the arrears payment and three pages of the
// web-page host (invoices, refunds, a survey).
class LMMoreServerViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    enum Tag { MessageTag = 1000, ArrearsTag = 2000, InvoiceTag = 3000, WithdrawalTag = 4000, SurveyTag = 5000 };

    explicit LMMoreServerViewController(QWidget* parent = nullptr);

    // The survey page's address for the stored user record, its values percent-encoded.
    static QString surveyAddress();

    void buttonAction(int tag);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void openWebPage(const QString& address, const QString& title);
};
