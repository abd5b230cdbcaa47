#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include "ui/LMNaviBaseViewController.h"

// The older recharge form: the stored balance, an amount under the recharge rules and three payment
// types. A valid amount goes nowhere: the form only refuses amounts out of range.
class LMSaveMoneyViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    explicit LMSaveMoneyViewController(QWidget* parent = nullptr);

    QLabel* label_myMoney() const { return m_label_myMoney; }
    QLineEdit* textField_saveMoney() const { return m_textField_saveMoney; }
    QWidget* saveMoneyTypeTableView() const { return m_saveMoneyTypeTableView; }
    const QStringList& saveMoneyTypeArray() const { return m_saveMoneyTypeArray; }
    const QStringList& saveMoneyTypeIconArray() const { return m_saveMoneyTypeIconArray; }
    bool isHaveDian() const { return m_isHaveDian; }
    double contentY() const { return m_contentY; }
    // The row of the table, null outside 0..2.
    QWidget* cellForRow(int row) const { return m_cells.value(row); }

    void updateMyMoney(double money);
    void updateTableViewAccessoryView(int row);
    void saveMoneyBtnAction();
    // Cuts the text to 8 characters; no control is connected to it.
    void saveMoneyTextChange(QLineEdit* field);
    // The amount field's should-change check.
    bool shouldChangeCharacters(int position, int removed, const QString& inserted);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createMyMoneyLabel();
    void createSavemoneyAndMoneyForLine();
    void createSaveMoneyLabel();
    void createSaveMoneyForLine();
    void createSaveMoneyTypeTableView();
    void createSaveMoneyBtn();
    void strip(double stripHeight);
    QLabel* grayLabel(const QString& text, QWidget* parent);

    float m_scaleWidth = 1;
    float m_myMoneyLabelHeight = 64;
    float m_saveMoneyTypeCellHeight = 48;
    float m_saveMoneyTypeTitleHieght = 24;
    float m_leftTitleWidth = 0;
    float m_leftTitleHeight = 0;
    float m_contentY = 0;
    QPointer<QLabel> m_label_myMoney;
    QPointer<QLineEdit> m_textField_saveMoney;
    QPointer<QWidget> m_saveMoneyTypeTableView;
    QList<QWidget*> m_cells;
    QStringList m_saveMoneyTypeArray;
    QStringList m_saveMoneyTypeIconArray;
    bool m_isHaveDian = false;
};
