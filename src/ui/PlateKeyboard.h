#pragma once

#include <QStringList>
#include <QWidget>

#include "ui/PlateNumberViewDelegate.h"

class QAbstractButton;

// What the two plate keyboards share: a grey board of white keys, 10 to a row, each reporting its text
// and the keyboard's field tag to the delegate. Key i carries the tag 100 + i.
class PlateKeyboard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int firstKeyTag = 100;

    const QStringList& areaArray() const { return m_areaArray; }
    int buttonTag() const { return m_buttonTag; }
    void setButtonTag(int tag) { m_buttonTag = tag; }
    PlateNumberViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(PlateNumberViewDelegate* delegate) { m_delegate = delegate; }

    // Action of every key: reports the key's text (by its tag) with the field tag.
    void buttonClick(QAbstractButton* button);

protected:
    PlateKeyboard(const QStringList& keys, int buttonTag, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_areaArray;
    int m_buttonTag;
    WeakDelegate::Pointer<PlateNumberViewDelegate> m_delegate;
};
