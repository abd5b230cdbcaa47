#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "services/LMPendingRequest.h"
#include "ui/LMNaviBaseViewController.h"

// The complaints and suggestions form: up to 200 characters (UTF-16 units) sent to "/complain".
class LMPersonalComplainViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    static constexpr int kMaxLength = 200;
    static const QString kPlaceholder;

    explicit LMPersonalComplainViewController(QWidget* parent = nullptr);
    ~LMPersonalComplainViewController() override;

    QPlainTextEdit* contentTextView() const { return m_contentTextView; }
    QLabel* label() const { return m_label; }
    QLabel* label_limitWord() const { return m_label_limitWord; }
    QPushButton* finishBtn() const { return m_finishBtn; }
    QPushButton* submitBtn() const { return m_submitBtn; }
    int keyboardHeight() const { return m_height; }

    void submitBtnAction();
    // Ends editing: the text view gives up the focus and the done button goes.
    void endEditing();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textViewDidBeginEditing();
    void textViewDidEndEditing();
    void textViewDidChange();
    void placeFinishBtn();

    float m_scaleWidth = 1;
    double m_leftWidth = 0;
    double m_textViewHeight = 0;
    double m_contentY = 0;
    int m_height = 0;
    QPointer<QPlainTextEdit> m_contentTextView;
    QPointer<QLabel> m_label;
    QPointer<QLabel> m_label_limitWord;
    QPointer<QPushButton> m_finishBtn;
    QPointer<QPushButton> m_submitBtn;
    // The last text within the limit, and where its cursor was: an edit past the limit goes back to it.
    QString m_acceptedText;
    int m_acceptedCursor = 0;
    bool m_reverting = false;
    // "/complain" while it is under way: one complaint per tap.
    LMPendingRequest m_submit;
};
