#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class Store;

// Image files of the file server. A file's record (its name, the account that uploaded it, its type and time)
// is kept in the store; its bytes in a folder beside the store, written whole before the record names them, so
// that a large upload never passes through the store's one writer, which every call that changes anything waits
// for. Each upload's bytes have a name of their own there ("files/<name>~<random>"), which the record switches
// to in its own transaction: an upload that fails leaves every record naming the bytes it named. Records written
// by earlier servers name none ("files/<name>"), or hold their bytes themselves (an empty "bytes" marks bytes
// kept beside the store: no image is empty) and are served from there. A name belongs to one account,
// whose phone number is in it (see ownerOfName), so no account can take the name another will use; each account
// keeps at most kMaxPerOwner files besides its avatar in use, the oldest going first.
class Files
{
public:
    static constexpr int kMaxPerOwner = 5;

    struct File
    {
        QByteArray bytes;
        QString contentType;
        QString owner;
    };

    // The folder of the files' bytes for the store at storePath.
    static QString folderBeside(const QString& storePath);
    static bool isSafeName(const QString& name); // a plain file name: no folders, no leading dot
    // The whole file; a large blob read on a reader is then let go by the caller (Store::releaseCache).
    static std::optional<File> get(Store& store, const QString& name);
    // The size of a file in bytes, and the account that owns it, each read without its bytes.
    static std::optional<qint64> sizeOf(Store& store, const QString& name);
    static std::optional<QString> ownerOf(Store& store, const QString& name);
    // Stores the file and drops the owner's oldest files beyond kMaxPerOwner (never the avatar in use); the
    // bytes no record names any more are removed once the records are written. The bytes are written before
    // the store's writer is taken, and one file is put at a time: it is not called with the writer held while
    // uploads are served (the demo data put theirs before the server listens, in a transaction that is not
    // rolled back once the file is put).
    static bool put(Store& store, const QString& name, const File& file);
    // The one account a name belongs to: the eleven digits that open it before a non-digit ("<phone>_new.png"),
    // else the last eleven digits of its base name (before the first "."), as in the app's
    // "MEB0<time><phone>.png"; empty for any other name. Each name has one owner, so none can take another's.
    static QString ownerOfName(const QString& name);
};
