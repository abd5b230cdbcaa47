// Makes copies of installed fonts, each under a family of its own, for bench/startup.sh to measure a
// start-up on a desktop with many fonts installed:
//   bench_font_copies <folder> <count> <font file>...
// Copy i of the given files (taken in turn) is <folder>/copy<i>.ttf, family "Copy Family <i>": its name table
// is made anew (family, style, full and PostScript names); the other tables are kept as they are.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstdio>
#include <map>

namespace {

void put16(QByteArray& out, quint16 value)
{
    out.append(char(value >> 8)).append(char(value & 0xff));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, quint16(value >> 16));
    put16(out, quint16(value & 0xffff));
}

// A name table of the family's names, for Windows (UTF-16) and Macintosh (Roman) alike.
QByteArray nameTable(const QString& family)
{
    const std::pair<quint16, QString> names[] = {
        {1, family}, {2, QStringLiteral("Regular")}, {4, family}, {6, QString(family).remove(u' ')}};
    QByteArray records;
    QByteArray strings;
    for (const auto& [platform, encoding, language] : {std::tuple{3, 1, 0x409}, std::tuple{1, 0, 0}}) {
        for (const auto& [id, text] : names) {
            QByteArray bytes;
            if (platform == 3) {
                for (const QChar c : text)
                    put16(bytes, c.unicode());
            } else {
                bytes = text.toLatin1();
            }
            for (const int field : {platform, encoding, language, int(id), int(bytes.size()), int(strings.size())})
                put16(records, quint16(field));
            strings += bytes;
        }
    }
    QByteArray table;
    put16(table, 0);
    put16(table, quint16(records.size() / 12));
    put16(table, quint16(6 + records.size()));
    return table + records + strings;
}

// The font with its name table replaced; empty where it is not a single TrueType or OpenType font.
QByteArray renamed(const QByteArray& font, const QString& family)
{
    if (font.size() < 12)
        return {};
    const auto* bytes = reinterpret_cast<const uchar*>(font.constData());
    const int count = qFromBigEndian<quint16>(bytes + 4);
    if (font.size() < 12 + 16 * count)
        return {};
    std::map<QByteArray, QByteArray> tables; // by tag, in the tag order the directory wants
    for (int i = 0; i < count; ++i) {
        const uchar* entry = bytes + 12 + 16 * i;
        const quint32 offset = qFromBigEndian<quint32>(entry + 8);
        const quint32 length = qFromBigEndian<quint32>(entry + 12);
        if (qint64(offset) + length > font.size())
            return {};
        tables[QByteArray(reinterpret_cast<const char*>(entry), 4)] = font.mid(offset, length);
    }
    tables["name"] = nameTable(family);
    QByteArray out = font.left(4);
    put16(out, quint16(tables.size()));
    out.append(6, '\0'); // search hints, which readers do not need
    QByteArray data;
    const qint64 start = 12 + 16 * qint64(tables.size());
    for (const auto& [tag, table] : tables) {
        QByteArray padded = table;
        padded.append((4 - padded.size() % 4) % 4, '\0');
        quint32 sum = 0;
        for (qsizetype at = 0; at < padded.size(); at += 4)
            sum += qFromBigEndian<quint32>(padded.constData() + at);
        out += tag;
        put32(out, sum);
        put32(out, quint32(start + data.size()));
        put32(out, quint32(table.size()));
        data += padded;
    }
    return out + data;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <folder> <count> <font file>...\n", argv[0]);
        return 2;
    }
    QList<QByteArray> fonts;
    for (int i = 3; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        fonts.append(file.readAll());
    }
    const int count = QByteArray(argv[2]).toInt();
    for (int i = 0; i < count; ++i) {
        const QByteArray font = renamed(fonts[i % fonts.size()], QStringLiteral("Copy Family %1").arg(i));
        QFile out(QStringLiteral("%1/copy%2.ttf").arg(QString::fromLocal8Bit(argv[1])).arg(i));
        if (font.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(font) != font.size()) {
            std::fprintf(stderr, "cannot make copy %d\n", i);
            return 1;
        }
    }
    return 0;
}
