#pragma once

#include <QColor>
#include <QFont>
#include <QJsonValue>
#include <QPixmap>
#include <QString>

class QWidget;

// Shared helpers: colours, fonts, bundle images, the toast, input checks, date display and the request
// signature.
class LMTool
{
public:
    static LMTool& sharedServer();

    // A six-digit hex text ("2da6ec", "#2DA6EC", "0x2da6ec", white space around allowed); clear otherwise.
    QColor colorWithHexString(const QString& text) const;
    // The system font of that size in points (one point is one pixel of the phone window); bold for type 1.
    QFont fontsCustomWithSize(double size, unsigned fontType) const;
    // "folder/name" of the image bundle, read from disk on every call; a null pixmap when missing.
    QPixmap getImageFromTBBundleWithImageName(const QString& name) const;
    // A toast 30 points high, its bottom 20 points plus keyboardHeight above the view's bottom, fading over
    // 3 seconds. Nothing without a view or a text. Safe to call from any thread (shown on the main thread).
    void showNSStringWithContentView(QWidget* view, const QString& text, double keyboardHeight) const;

    // 11 ASCII digits beginning with 13, 15, 18 or 17.
    bool checkPhoneNumber(const QString& text) const;
    // True for none, JSON null, "", "(null)" and "<null>".
    bool checkStringisNULL(const QJsonValue& value) const;
    // Milliseconds since 1970 as "HH:mm" today, "MM-dd HH:mm" this year, else "yyyy-MM-dd HH:mm".
    QString getShowDateWithTime(const QString& millis) const;
    // The lower-case hex SHA-1 of account + time + token; null unless the account has 2 or more characters,
    // the time exactly 14 and the token 5 or more.
    QString sha1WithAccount(const QString& account, const QString& time, const QString& token) const;

private:
    LMTool() = default;
};
