#pragma once

#include <QButtonGroup>
#include <QColor>
#include <QStringList>
#include <QWidget>

// A row of equally wide segments of which exactly one is selected, drawn in two colours: the selected
// segment filled with the tint on the background colour's text, the others the reverse, with a tint
// border round the whole. Segment buttons are named "segment<index>".
class SegmentedControl : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList& items, QWidget* parent = nullptr);

    int selectedSegmentIndex() const { return m_group.checkedId(); }
    // Selects without emitting valueChanged (as a program's change does not count as the user's).
    void setSelectedSegmentIndex(int index);
    void setTintColor(const QColor& color);
    void setBackgroundColor(const QColor& color);

signals:
    // The user selected another segment.
    void valueChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();

    QButtonGroup m_group;
    QColor m_tint = Qt::white;
    QColor m_background = Qt::transparent;
};
