#pragma once

#include <QWidget>

#include "personal/LMSysMsgForAnswer.h"

// The bubble of one complaint in the message centre: its date, "我：" with the complaint and, once
// answered, the reply's date (right-aligned) and "回复：" with the reply, on white.
class LMSysMsgView : public QWidget
{
    Q_OBJECT
public:
    // The bubble laid out for the frame's width (the frame's height is not used); null for no record.
    // Its height() is the height the content needs.
    static LMSysMsgView* initCustomView(const QRect& frame, const LMSysMsgForAnswer* content,
                                        QWidget* parent = nullptr);

    double height() const { return m_height; }
    const LMSysMsgForAnswer& sysMsg() const { return m_sysMsg; }

    // The height the text needs at that width and font size, bounded to 200 points.
    static int fittedHeight(const QString& text, int width, double fontSize);

private:
    LMSysMsgView(const LMSysMsgForAnswer& content, QWidget* parent);
    void build(int width);

    LMSysMsgForAnswer m_sysMsg;
    double m_height = 0;
};
