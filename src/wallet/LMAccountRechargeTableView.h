#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QVariantMap>

class QLabel;
class QLineEdit;
class QPushButton;

// The recharge screen's one table: the balance row; the amount row with its field (judged by the amount
// rules) and the quick amounts; the methods, one row each with its selection overlay; and "确认充值".
class LMAccountRechargeTableView : public QScrollArea
{
    Q_OBJECT
public:
    // w and h are the screen's width and height factors; methods hold "title" and "image".
    LMAccountRechargeTableView(float w, float h, const QStringList& amounts, const QList<QVariantMap>& methods,
                               QWidget* parent = nullptr);

    QLabel* balanceLabel() const { return m_balanceLabel; }
    QLineEdit* amountField() const { return m_amountField; }
    QPushButton* confirmButton() const { return m_confirmButton; }

    void showBalance(const QString& line); // the whole balance line, rich text of our own
    // The chosen method's overlay shown, the others' hidden (-1: none).
    void showSelection(int row);
    // A quick amount: put in the field without the input rules.
    void setQuickAmount(const QString& amount);

signals:
    void methodTapped(int row);
    void quickAmountTapped(QPushButton* button);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutTable();

    float m_w;
    float m_h;
    double m_itemHeight;
    double m_cellHeight;
    QStringList m_amounts;
    QList<QVariantMap> m_methods;
    QPointer<QWidget> m_content;
    QPointer<QLabel> m_balanceLabel;
    QPointer<QLineEdit> m_amountField;
    QPointer<QPushButton> m_confirmButton;
    QList<QPointer<QWidget>> m_methodRows;
};
