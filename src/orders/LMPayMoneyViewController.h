/*
 * Declares the screen controller that keeps three own-side lists in step: the orders, one record
 * view per order and each row's cell height as text, all indexed by the same row. The controller
 * is also the record views' fold delegate, so a tap in one view comes back through
 * reloadMyPayMoneyTableView. That method swaps in a rebuilt view and fixes the height lists before
 * the scroll area is refilled. The proxy-side lists mirror the own ones, but nothing here adds to
 * them.
 */
#pragma once

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>

#include "orders/LMPayMoneyForMeView.h"
#include "orders/LMPayMoneyForMeViewDelegate.h"
#include "orders/LMPayMoneyOrder.h"
#include "ui/LMNaviBaseViewController.h"
#include "ui/SegmentedControl.h"

// The older arrears payment screen: "本人补交" lists three sample orders as foldable record views,
// "代理补交" an empty page. It sends nothing and pays nothing.
class LMPayMoneyViewController : public LMNaviBaseViewController, public LMPayMoneyForMeViewDelegate
{
    Q_OBJECT
public:
    explicit LMPayMoneyViewController(QWidget* parent = nullptr);

    const QList<LMPayMoneyOrder>& myPayMoneyOrderArray() const { return m_myPayMoneyOrderArray; }
    const QList<LMPayMoneyOrder>& otherPayMoneyOrderArray() const { return m_otherPayMoneyOrderArray; }
    const QList<QPointer<LMPayMoneyForMeView>>& myPayMoneySimpleViewArray() const
    {
        return m_myPayMoneySimpleViewArray;
    }
    const QStringList& myPayMoneyCellHeightArray() const { return m_myPayMoneyCellHeightArray; }
    QWidget* myPayMoneyView() const { return m_myPayMoneyView; }
    QWidget* otherPayMoneyView() const { return m_otherPayMoneyView; }
    QScrollArea* tableView_myPayMoney() const { return m_tableView_myPayMoney; }
    QScrollArea* tableView_otherPayMoney() const { return m_tableView_otherPayMoney; }
    QLabel* label_myPayMoneyViewDefault() const { return m_label_myPayMoneyViewDefault; }
    QLabel* label_otherPayMoneyViewDefault() const { return m_label_otherPayMoneyViewDefault; }
    SegmentedControl* segmented_title() const { return m_segmented_title; }
    double myTotalPayMoneyViewHeight() const { return m_myTotalPayMoneyViewHeight; }
    int payMoneyForWho() const { return m_payMoneyForWho; }

    void segmentedTitleAction(int index);
    void updateSelectPayMoneyView(int index);
    void myPayMoneyOrderListThread();
    void addMyPayMoneyToTableView();
    void updateMyPayMoneyTableViewFrame();
    void reloadMyPayMoneyTableView(const LMPayMoneyOrder& order, bool isFold);
    void updateMyPayMoneyViewContent();
    void updateOtherPayMoneyViewContent();
    void addOtherPayMoneyToTableView();
    void updateOtherPayMoneyTableViewFrame();
    // The tables' rows: answered from the own lists while payMoneyForWho is 1.
    int numberOfRows() const;
    double heightForRow(int row) const;

    void LMPayMoneyForMeView_didFoldAction(bool unfolded, const LMPayMoneyOrder& payMoneyOrder) override;

    // The three sample orders.
    static QList<LMPayMoneyOrder> sampleOrders();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void createCustomTitle();
    void createMyPayMoneyView();
    void createMyPayMoneyTableView();
    void createOtherPayMoneyView();
    void createOtherPayMoneyTableView();
    QWidget* createPage(const char* name, QPointer<QLabel>& defaultLabel);
    void reloadTable(QScrollArea* table);
    void setTableFrame(QScrollArea* table, const QStringList& heights);

    QList<LMPayMoneyOrder> m_myPayMoneyOrderArray;
    QList<LMPayMoneyOrder> m_otherPayMoneyOrderArray;
    // QPointer entries turn null when a record view is deleted; index i matches order i in
    // m_myPayMoneyOrderArray.
    QList<QPointer<LMPayMoneyForMeView>> m_myPayMoneySimpleViewArray;
    QList<QPointer<LMPayMoneyForMeView>> m_otherPayMoneySimpleViewArray;
    QStringList m_myPayMoneyCellHeightArray;
    QStringList m_otherPayMoneyCellHeightArray;
    QPointer<QWidget> m_myPayMoneyView;
    QPointer<QWidget> m_otherPayMoneyView;
    QPointer<QScrollArea> m_tableView_myPayMoney;
    QPointer<QScrollArea> m_tableView_otherPayMoney;
    QPointer<QLabel> m_label_myPayMoneyViewDefault;
    QPointer<QLabel> m_label_otherPayMoneyViewDefault;
    QPointer<SegmentedControl> m_segmented_title;
    // Screen scale factor; it stays 1 until viewDidLoad reads it.
    double m_scaleWidth = 1;
    // Sum of the own cell heights, kept in step by adding the difference when a single view is
    // replaced.
    double m_myTotalPayMoneyViewHeight = 0;
    double m_otherTotalPayMoneyViewHeight = 0;
    int m_payMoneyForWho = 1;
    double m_leftWidth = 10;
    double m_contentY = 0;
    double m_myPayMoneySimpleCellHeight = 120;
};
