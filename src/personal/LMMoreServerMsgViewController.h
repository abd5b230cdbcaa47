#pragma once

#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>

#include "personal/LMPushMsgForBackPayViewDelegate.h"
#include "personal/LMPushMsgForRenewViewDelegate.h"
#include "personal/LMSysMsgForAnswer.h"
#include "personal/LMSysMsgView.h"
#include "services/LMPendingRequest.h"
#include "ui/LMNaviBaseViewController.h"
#include "ui/SegmentedControl.h"
#include "ui/SwipeRow.h"

// The message centre: the push alerts stored on this device for the account ("消息推送", newest first,
// each removable by a swipe) and the user's complaints with their replies ("系统消息"), switched by a
// segmented control in the title bar. Both lists are read once, when the view loads.
class LMMoreServerMsgViewController : public LMNaviBaseViewController,
                                      public LMPushMsgForRenewViewDelegate,
                                      public LMPushMsgForBackPayViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kPushTableTag = 1;
    static constexpr int kSysTableTag = 2;
    static constexpr int kPushMessageLabelTag = 100;
    static constexpr int kPushTimeLabelTag = 200;

    explicit LMMoreServerMsgViewController(QWidget* parent = nullptr);

    QScrollArea* tableView_pushMsg() const { return m_tableView_pushMsg; }
    QScrollArea* tableView_sysMsg() const { return m_tableView_sysMsg; }
    SegmentedControl* titleSegmented() const { return m_segmented; }
    const QJsonArray& pushMsgMutArray() const { return m_pushMsgMutArray; }
    const QStringList& pushMsgCellHeightMutArray() const { return m_pushMsgCellHeightMutArray; }
    const QList<QPointer<LMSysMsgView>>& sysMsgViewMutArray() const { return m_sysMsgViewMutArray; }
    const QStringList& sysMsgCellHeightMutArray() const { return m_sysMsgCellHeightMutArray; }
    // The push rows in list order (one per stored message).
    QList<SwipeRow*> pushRows() const;
    // Whether the system list scrolls: only when its rows are taller than the room under the title bar.
    bool sysTableScrollEnabled() const { return m_sysScrollEnabled; }

    void segmentedSelectChange(int index);
    void requestSysMsg(int page, int pagesize);
    void insertSysMsgToTableView(const LMSysMsgForAnswer* record);
    void updateSysMsgTableViewFrame();
    // The swiped row's action: index 0 deletes its message.
    void swipeableTableViewCell(SwipeRow* cell, int index);

    // Message cards: each gets a row of its own after the stored messages (nothing for no record).
    void insertPushMsgForRenewToTableView(const LMPushMsgForRenew* record);
    void insertPushMsgForBackPayToTableView(const LMPushMsgForBackPay* record);
    void updatePushMsgTableViewFrame();
    void addPushMsgToTableView() {}
    const QList<QPointer<QWidget>>& pushMsgViewMutArray() const { return m_pushMsgViewMutArray; }
    // Whether the push list scrolls: only when its rows are taller than the room under the title bar.
    bool pushTableScrollEnabled() const { return m_pushScrollEnabled; }
    void LMPushMsgForRenewView_didRenew(const LMPushMsgForRenew& msgForRenew) override;
    void LMPushMsgForBackPayView_didRenew(const LMPushMsgForBackPay& msgForBackPay) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void createTitleSegmented();
    void createPushMsgTableView();
    void createSysMsgTableView();
    void reloadPushTable();
    void reloadSysTable();
    void insertSysRow(int index);
    int viewHeight() const;
    // The table's frame: under the title bar, as high as its rows or the room left; true when it scrolls.
    bool fitTableFrame(QScrollArea* table, const QStringList& rowHeights);
    void insertPushCard(QWidget* card, double cardHeight);
    double layoutPushCardRows(double y);
    void pushRenewalScreen();

    float m_scaleWidth = 1;
    double m_contentY = 0;
    QPointer<SegmentedControl> m_segmented;
    QPointer<QScrollArea> m_tableView_pushMsg;
    QPointer<QScrollArea> m_tableView_sysMsg;
    QJsonArray m_pushMsgMutArray;
    QStringList m_pushMsgCellHeightMutArray;
    QList<QPointer<QWidget>> m_pushMsgViewMutArray; // message cards: none on any reachable path
    QList<QPointer<QWidget>> m_pushCardCells;       // one per card, in card order
    QList<QPointer<LMSysMsgView>> m_sysMsgViewMutArray;
    QStringList m_sysMsgCellHeightMutArray;
    QList<QPointer<QWidget>> m_sysCells; // one per row of the system list, in row order
    bool m_sysScrollEnabled = false;
    bool m_pushScrollEnabled = false;
    LMPendingRequest m_sysMsgList; // "/complain/list"
};
