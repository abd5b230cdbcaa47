#pragma once

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>

#include "services/LMPendingRequest.h"
#include "ui/LMNaviBaseViewController.h"
#include "ui/WSPaymentView.h"
#include "ui/WSPaymentViewDelegate.h"

#include "ui/SwipeRow.h"

// Plate binding "车辆绑定": the plates bound to the account (a leftward drag or a right-click on one
// uncovers "删除"), and seven key slots filled from the plate keyboards to bind a new one.
class LMPersonalPlateBindViewController : public LMNaviBaseViewController, public WSPaymentViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kFirstSlotTag = 2000;
    static constexpr int kSlotCount = 7;

    struct PlateRow
    {
        QString plate;   // as received
        QString content; // as shown
    };

    explicit LMPersonalPlateBindViewController(QWidget* parent = nullptr);
    ~LMPersonalPlateBindViewController() override;

    // The plate with "·" after its second character when it has three or more.
    static QString contentForPlate(const QString& plate);
    static QStringList initialPlateArray(); // "澜", "A" and five empty texts

    QList<PlateRow> arrayData() const { return m_arrayData; }
    QStringList plateArray() const { return m_plateArray; }
    QList<QPushButton*> plateButtonArray() const;
    QList<QWidget*> plateLabelArray() const;
    WSPaymentView* paymentView() const { return m_paymentView; }
    QScrollArea* tableView() const { return m_tableView; }
    QPushButton* doneButton() const { return m_doneButton; }
    // The row of the plate shown at that index (null when there is none).
    SwipeRow* plateRow(int index) const { return m_plateRows.value(index); }
    QString deletePlate() const { return m_deletePlate; }

    void requestPlate();
    void plateButtonClick(int tag);
    void didTapButton(const QString& text, int tag) override;
    // Escape or a click beside the sheet closed it: as hideKeyboard.
    void didCloseKeyboards() override { hideKeyboard(); }
    void didTapBackspace(int tag) override;
    void setTransition(int tag, bool isEmpty);
    void hideKeyboard();
    void done();
    // The "删除" action of the plate row at that index.
    void didTriggerRightUtilityButton(int rowIndex, int buttonIndex);
    void removePlate();
    void reloadData();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void initData();
    QPushButton* setPlateNumberView(const QRectF& frame, const QString& title, int tag, QWidget* inView);
    QWidget* createInputPanel();
    void setTableHeight(double height);
    void toast(const QString& text);

    float m_widthBL = 1;
    float m_heightBL = 1;
    double m_cellHeight = 50;
    QList<PlateRow> m_arrayData;
    QStringList m_plateArray;
    QList<QPointer<QPushButton>> m_plateButtonArray;
    QList<QPointer<QWidget>> m_plateLabelArray;
    QList<QPointer<SwipeRow>> m_plateRows;
    QPointer<WSPaymentView> m_paymentView;
    QPointer<QScrollArea> m_tableView;
    QPointer<QWidget> m_inputPanel;
    QPointer<QPushButton> m_doneButton;
    QString m_deletePlate; // the swiped row's plate, while its removal is confirmed or sent
    LMPendingRequest m_plateList;
    LMPendingRequest m_plateAdd;
    LMPendingRequest m_plateRemove;
};
