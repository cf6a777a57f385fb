// The versions that the save-stress child writes and the test checks: every
// version of a file has bytes of its own (a page names its version on every line
// and changes its length from one version to the next), so that a file cut short
// or mixed from two versions matches neither of them.
#pragma once

#include "components/documentcodec.h"
#include "settings/recordfile.h"
#include "settings/settingsfiles.h"

#include <QString>
#include <QStringList>

namespace savestress {

// What a child saves, and through which part of the program.
enum class Target {
    Utf8Document,     // a page through the shadow copy, UTF-8 with a mark, CR LF
    ShiftJisDocument, // a page through the shadow copy, Shift_JIS, LF
    InPlaceDocument,  // the UTF-8 page with a second name (a hard link): written in place
    StateFile,        // property.ini through the record writer
    FavoritesFile,    // favorite.ini
    PlacementFile,    // DATA.ini
};

inline const QStringList TargetNames{
    QStringLiteral("document-utf8"),     QStringLiteral("document-sjis"),
    QStringLiteral("document-in-place"), QStringLiteral("property"),
    QStringLiteral("favorite"),          QStringLiteral("data")};

inline bool targetFromName(const QString &name, Target *target)
{
    const qsizetype index = TargetNames.indexOf(name);
    if (index < 0)
        return false;
    *target = Target(index);
    return true;
}

inline bool isDocument(Target target)
{
    return target == Target::Utf8Document || target == Target::ShiftJisDocument ||
           target == Target::InPlaceDocument;
}

// The file's name in the folder the child works in. The settings files lie in
// the current directory, as the program keeps them.
inline QString fileName(Target target)
{
    switch (target) {
    case Target::Utf8Document:
    case Target::ShiftJisDocument:
    case Target::InPlaceDocument:
        return QStringLiteral("page.html");
    case Target::StateFile:
        return settings::StateFileName;
    case Target::FavoritesFile:
        return settings::FavoritesFileName;
    case Target::PlacementFile:
        return settings::PlacementFileName;
    }
    return QString();
}

inline DocumentFormat documentFormat(Target target)
{
    DocumentFormat format;
    if (target == Target::ShiftJisDocument) {
        format.encoding = QByteArrayLiteral("Shift_JIS");
        format.newLine = LineEnding::Lf;
    } else {
        format.byteOrderMark = true;
        format.newLine = LineEnding::CrLf;
    }
    return format;
}

// A page of 16 KB to about 1.3 MB: long enough that a save spends a while writing.
inline QString documentText(Target target, int version)
{
    const QString newLine =
        target == Target::ShiftJisDocument ? QStringLiteral("\n") : QStringLiteral("\r\n");
    const int lines = 200 * (1 + (version * 7) % 41) + version % 13;
    QString text;
    text.reserve(qsizetype(lines) * 48);
    text += QStringLiteral("<html><head><title>版 %1</title></head><body>").arg(version) + newLine;
    for (int line = 0; line < lines; ++line) {
        text += QStringLiteral("<p>第%1版 %2行目：保存の途中で止められても文書は失われない。</p>")
                    .arg(version)
                    .arg(line) +
                newLine;
    }
    text += QStringLiteral("</body></html>") + newLine;
    return text;
}

inline RecordWriter settingsRecords(Target target, int version)
{
    RecordWriter records;
    const QString folder = QStringLiteral("/home/利用者/サイト/フォルダ%1").arg(version);
    switch (target) {
    case Target::StateFile:
        records.addString(folder);
        records.addString(folder + QStringLiteral("/下位"));
        records.addString(folder + QStringLiteral("/下位/ページ") +
                          QString(version % 17, QLatin1Char('x')) + QStringLiteral(".html"));
        break;
    case Target::FavoritesFile:
        for (int slot = 0; slot < 5; ++slot) {
            records.addString(QStringLiteral("お気に入り%1の%2").arg(version).arg(slot));
            records.addString(folder);
            records.addString(folder + QString(slot + version % 5, QLatin1Char('/')));
            records.addString(folder + QStringLiteral("/p%1.html").arg(slot));
        }
        break;
    case Target::PlacementFile:
        records.addNumber(version % 3);
        records.addNumber(6000 + version);
        records.addNumber(9000 + 7 * qint64(version));
        break;
    case Target::Utf8Document:
    case Target::ShiftJisDocument:
    case Target::InPlaceDocument:
        break;
    }
    return records;
}

// The bytes the file holds once this version is saved.
inline QByteArray versionBytes(Target target, int version)
{
    if (!isDocument(target))
        return settingsRecords(target, version).bytes();
    QByteArray bytes;
    if (!encodeDocument(documentText(target, version), documentFormat(target), &bytes))
        return QByteArray();
    return bytes;
}

} // namespace savestress
