#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFile;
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

    // A file as a download sends it: the bytes a record of an earlier server keeps in the store, or the bytes
    // beside the store, open, so that they stay readable and whole whatever upload replaces them meanwhile.
    struct Opened
    {
        QString contentType;
        qint64 size = 0;
        QByteArray kept;               // the bytes kept in the store, whole
        std::shared_ptr<QFile> beside; // or the open bytes beside it
        std::shared_ptr<const void> room;
    };
    // Asked for the memory a download keeps for its answer before any of it is read: none refuses it.
    using Room = std::function<std::shared_ptr<const void>(qint64 bytes)>;
    enum class Outcome { Opened, Missing, NoRoom };

    // The folder of the files' bytes for the store at storePath.
    static QString folderBeside(const QString& storePath);
    static bool isSafeName(const QString& name); // a plain file name: no folders, no leading dot
    // Opens the file named, asking `room` for the whole of bytes kept in the store, or for `partBytes` (at most
    // the file's size) of bytes beside it, which are then read a part at a time. Called outside any access to
    // the store: each try reads the record in a snapshot of its own, so that when an upload of the same name
    // switched the record and removed the bytes it named between the read and the open, the next try finds the
    // new bytes.
    static Outcome open(Store& store, const QString& name, qint64 partBytes, const Room& room, Opened* opened);
    // The account that owns a file, read without its bytes.
    static std::optional<QString> ownerOf(Store& store, const QString& name);
    // Stores the file and drops the owner's oldest files beyond kMaxPerOwner (never the avatar in use); the
    // bytes no record names any more are removed once the records are written. The bytes are written before
    // the store's writer is taken, and one file is put at a time: it is not called with the writer held while
    // uploads are served (the demo data put theirs before the server listens, in a transaction that is not
    // rolled back once the file is put).
    static bool put(Store& store, const QString& name, const File& file);
    // Removes from the folder beside the store every file no record names: bytes an upload cut short wrote
    // before its record, or old bytes a record had let go of before they were removed. Only at start, before
    // any upload is served (an upload's bytes are named by no record until it is done). Nothing is removed
    // when the records cannot be read.
    static void removeUnnamed(Store& store);
    // The one account a name belongs to: the eleven digits that open it before a non-digit ("<phone>_new.png"),
    // else the last eleven digits of its base name (before the first "."), as in the app's
    // "MEB0<time><phone>.png"; empty for any other name. Each name has one owner, so none can take another's.
    static QString ownerOfName(const QString& name);
};
