#pragma once

#include <QList>
#include <QPointer>

#include "map/BerthRule.h"
#include "ui/LMNaviBaseViewController.h"

class QScrollArea;

// The charging-rules popup "收费规则": the rules of one berth, one row each with its daily window and
// its fee. Shown inside a popup controller; it has no action of its own.
class LMRuleInfoViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 35;
    static constexpr int listHeight = 175;

    explicit LMRuleInfoViewController(QWidget* parent = nullptr);

    QList<BerthRule> arrayData() const { return m_arrayData; }
    void setArrayData(const QList<BerthRule>& rules) { m_arrayData = rules; }

    // Made on first use.
    QScrollArea* tableView();

    // "HH:mm-HH:mm" of the rule's window (a time text longer than 11 characters shows the five that
    // follow its first eleven; a shorter one shows whole).
    static QString timeText(const BerthRule& rule);

protected:
    void viewDidLoad() override;

private:
    QList<BerthRule> m_arrayData;
    QPointer<QScrollArea> m_tableView;
};
