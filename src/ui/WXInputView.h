#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

#include <QLineEdit>

// A six-place (places) entry that shows one dot per typed digit, never the digits, and hands the text
// on as soon as every place is filled. The digits come from a hidden field of its own that takes the
// keyboard focus (the number pad) and accepts digits only.
class WXInputView : public QWidget
{
    Q_OBJECT
public:
    using Completion = std::function<void(const QString& text)>;

    // An entry without places.
    explicit WXInputView(const QRect& frame, QWidget* parent = nullptr);

    int places() const { return m_places; }
    // Stores the count and, when positive, draws the separators and makes that many hidden dots.
    void setPlaces(int places);
    void setWXInputViewDidCompletion(Completion completion) { m_completion = std::move(completion); }

    // Makes the hidden field on the first call and gives it the focus (which brings up the number pad);
    // a field that cannot take the focus yet takes it when the entry shows.
    void beginInput();

    QLineEdit* textField() const { return m_textField; }
    const QList<QWidget*>& symbolArr() const { return m_symbolArr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void textDidChange(const QString& text);
    void layoutPlaces();

    int m_places = 0;
    Completion m_completion;
    QList<QWidget*> m_symbolArr;
    QList<QWidget*> m_separators;
    QPointer<QLineEdit> m_textField;
};
