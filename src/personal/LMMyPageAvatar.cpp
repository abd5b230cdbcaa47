#include "personal/LMMyPageAvatar.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QUrl>

#include "platform/Config.h"
#include "services/LMDevice.h"
#include "services/LMLocalDataGet.h"
#include "services/LMServerDataRequest.h"
#include "services/LMTool.h"
#include "services/LMUserInfo.h"

QString LMMyPageAvatar::pngPath()
{
    return QStringLiteral("%1%2.png").arg(LMDevice::getStorepath(1), LMLocalDataGet::shared().account());
}

QString LMMyPageAvatar::downloadPath()
{
    return LMDevice::getStorepath(1) + LMLocalDataGet::shared().account();
}

bool LMMyPageAvatar::isMissing(const QString& text)
{
    return text.isNull() || text == QLatin1String("<null>");
}

QString LMMyPageAvatar::downloadAddress(const QString& userPic)
{
    // Encoded whole, so that a name holding "&", "#" or "+" cannot cut or bend the query.
    return QStringLiteral("%1%2?file=%3")
        .arg(platform::Config::shared().appServer(), QStringLiteral("/xq-file-server/download.do"),
             QString::fromLatin1(QUrl::toPercentEncoding(userPic)));
}

QString LMMyPageAvatar::xtokenFor(const LMUserInfo* userInfo)
{
    return LMServerDataRequest::xTokenText(LMLocalDataGet::shared().account(),
                                           LMDevice::systemCurTimeWithFormat(QStringLiteral("yyyyMMddHHmmss")),
                                           userInfo ? userInfo->token : QString());
}

QString LMMyPageAvatar::nickNameText(const LMUserInfo* userInfo)
{
    if (!userInfo || isMissing(userInfo->nickName))
        return QStringLiteral("未设置");
    return userInfo->nickName;
}

QPixmap LMMyPageAvatar::defaultPicture()
{
    return LMTool::sharedServer().getImageFromTBBundleWithImageName(QStringLiteral("my/headDefault"));
}

namespace {

// The download files being fetched: one download per file at a time, however often screens appear.
QSet<QString>& downloading()
{
    static QSet<QString> paths;
    return paths;
}

} // namespace

QPixmap LMMyPageAvatar::readPicture(const QString& path)
{
    // Read through QImage: a pixmap loaded by path is cached by the file's time, to the second, and
    // would miss a file replaced within the same second.
    return QPixmap::fromImage(QImage(path));
}

bool LMMyPageAvatar::isDownloading(const QString& path)
{
    return downloading().contains(path);
}

QPixmap LMMyPageAvatar::resolve(const LMUserInfo* userInfo, const QPixmap& fallback, QString& xtoken)
{
    if (!userInfo || isMissing(userInfo->userPic))
        return fallback;
    if (QFileInfo::exists(pngPath())) {
        const QPixmap stored = readPicture(pngPath());
        return stored.isNull() ? fallback : stored;
    }
    if (QFileInfo::exists(downloadPath())) {
        const QPixmap downloaded = readPicture(downloadPath());
        return downloaded.isNull() ? fallback : downloaded;
    }
    xtoken = xtokenFor(userInfo);
    const QString path = downloadPath();
    if (downloading().contains(path))
        return fallback;
    downloading().insert(path);
    // The callbacks touch nothing of a screen: a failure is silent, the next appearance tries again.
    LMServerDataRequest::shared().downloadImageWithXToken(
        xtoken, downloadAddress(userInfo->userPic), path,
        [path](const QJsonValue&, int, const QString&) { downloading().remove(path); },
        [path](const QString&) { downloading().remove(path); }, nullptr);
    return fallback;
}

QPixmap LMMyPageAvatar::circular(const QPixmap& picture, int side)
{
    QPixmap round(side, side);
    round.fill(Qt::transparent);
    if (picture.isNull() || side <= 0)
        return round;
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(0, 0, side, side);
    painter.setClipPath(circle);
    // The middle square of the picture fills the circle, whatever the picture's pixel ratio.
    const int square = qMin(picture.width(), picture.height());
    const QRect middle((picture.width() - square) / 2, (picture.height() - square) / 2, square, square);
    painter.drawPixmap(QRect(0, 0, side, side), picture, middle);
    return round;
}

QImage LMMyPageAvatar::uploadPicture(const QImage& picked)
{
    if (picked.width() <= kPictureSide && picked.height() <= kPictureSide)
        return picked;
    return picked.scaled(kPictureSide, kPictureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
