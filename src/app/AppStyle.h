#pragma once

#include <QProxyStyle>

// The app's widget style: the platform's, with the text fields' clear button drawn in code. Qt's own
// clear icon is a picture file whose loading asks every image plugin first, which would cost each
// screen with a field that much of its start.
class AppStyle : public QProxyStyle
{
    Q_OBJECT
public:
    AppStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    QIcon m_clear;
};
