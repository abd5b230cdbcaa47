#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

#include <memory>

class LMUserInfo;

// The avatar as the personal centre and the personal information show it: the account's PNG file
// first, then the account's download file, downloading the record's avatar when neither is there.
class LMMyPageAvatar
{
public:
    // "<avatar folder><account>.png" and "<avatar folder><account>" of the stored account.
    static QString pngPath();
    static QString downloadPath();
    // A nickname or avatar name counts as missing only when it is none or "<null>".
    static bool isMissing(const QString& text);
    // The file server's download address for the name, the name encoded as a query value.
    static QString downloadAddress(const QString& userPic);
    // "code=…;timestamp=…;token=…;signature=…" of the stored account, now and the record's token.
    static QString xtokenFor(const LMUserInfo* userInfo);
    static QString nickNameText(const LMUserInfo* userInfo); // the nickname, or "未设置"

    // The picture to show for the record: fallback when the record has no avatar or no file holds it
    // yet; in that last case the download into the download file starts (unless one for that file is
    // under way already), and xtoken receives the X-Token text built for it.
    static QPixmap resolve(const LMUserInfo* userInfo, const QPixmap& fallback, QString& xtoken);
    // Whether a download into that file is under way.
    static bool isDownloading(const QString& path);
    // The picture in the file, read anew; null when there is none.
    static QPixmap readPicture(const QString& path);
    // The bundle's default avatar picture.
    static QPixmap defaultPicture();
    // The picture cut to a circle of the given side.
    static QPixmap circular(const QPixmap& picture, int side);

    // A picked picture as it is sent: no side longer than kPictureSide pixels (the avatar is shown at
    // most a few hundred pixels wide), its proportions kept; a smaller picture stays as it is. The file
    // server takes files of at most kMaxUploadBytes.
    static constexpr int kPictureSide = 512;
    static constexpr qsizetype kMaxUploadBytes = 2 * 1024 * 1024;
    static QImage uploadPicture(const QImage& picked);
};
