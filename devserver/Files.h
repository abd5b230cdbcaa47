#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class Store;

// Image files of the file server, kept in the store by name with the account that uploaded them.
class Files
{
public:
    struct File
    {
        QByteArray bytes;
        QString contentType;
        QString owner;
    };

    static bool installSchema(Store& store);
    static bool isSafeName(const QString& name); // a plain file name: no folders, no leading dot
    static std::optional<File> get(Store& store, const QString& name);
    static bool put(Store& store, const QString& name, const File& file);
};
