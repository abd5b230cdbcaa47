#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "ui/LMNaviBaseViewController.h"

// One plate kept in the settings store: a province button ("澜A") and the five characters after it.
// The save button stays pale (and says what is wrong when tapped) until the plate has seven characters.
class LMPersonalPlateViewController : public LMNaviBaseViewController
{
    Q_OBJECT
public:
    static constexpr int kPlateLength = 7;
    static constexpr int kFieldLength = 5;

    explicit LMPersonalPlateViewController(QWidget* parent = nullptr);

    QPushButton* button_province() const { return m_button_province; }
    QLineEdit* textField_plate() const { return m_textField_plate; }
    QPushButton* button_save() const { return m_button_save; }
    // Whether the pale button's tap (grayGesture) is attached, i.e. the button does not save.
    bool hasGrayGesture() const { return m_grayGesture; }

    void numberTextDidChange();
    void touchBtnAction();
    void saveBtnAction();
    void provinceBtnAction() {}
    void tagBackAction();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void createInputPlateTip();
    void createCarPlateInput();
    void createSaveBtn();
    void createSaveTip();
    void saveButtonTapped();

    double m_contentY = 0;
    QPointer<QPushButton> m_button_province;
    QPointer<QLineEdit> m_textField_plate;
    QPointer<QPushButton> m_button_save;
    double m_widthBL = 1;
    double m_heightBL = 1;
    double m_leftWidth = 10;
    double m_plateBtnWidth = 80;
    double m_plateBtnHeight = 40;
    double m_saveBtnHeight = 45;
    bool m_grayGesture = false;
};
