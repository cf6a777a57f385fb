#include "editing/drafts.h"

#include "common/fileio.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 kMagic = 0x546c7644; // "TlvD"
constexpr quint16 kVersion = 1;
const QString kSuffix = u".draft"_s;

QByteArray serialized(const Draft &draft)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kVersion << draft.document << draft.format.encoding
        << draft.format.byteOrderMark << qint8(draft.format.newLine) << draft.format.exact
        << draft.format.oneCharacterPerByte << draft.format.recoded << draft.written << draft.utf8;
    return bytes;
}

bool deserialize(const QByteArray &bytes, Draft *draft)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    if (magic != kMagic || version != kVersion)
        return false;
    Draft read;
    qint8 newLine = 0;
    in >> read.document >> read.format.encoding >> read.format.byteOrderMark >> newLine >>
        read.format.exact >> read.format.oneCharacterPerByte >> read.format.recoded >>
        read.written >> read.utf8;
    if (in.status() != QDataStream::Ok || !in.atEnd() || newLine < 0 ||
        newLine > qint8(LineEnding::Cr) || !read.written.isValid())
        return false;
    read.format.newLine = LineEnding(newLine);
    *draft = std::move(read);
    return true;
}

Status readFile(const QString &file, Draft *draft)
{
    QByteArray bytes;
    if (Status status = readWholeFile(file, &bytes); !status)
        return status;
    if (!deserialize(bytes, draft))
        return Status::failure(u"下書きを読めません: "_s + QDir::toNativeSeparators(file));
    return Status::success();
}

} // namespace

namespace drafts {

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           u"/tolvane/drafts"_s;
}

namespace {

// The drafts whose files are named for the pattern and belong to the document
// (two paths may share a key), or every one for an empty document filter.
QList<Draft> readAll(const QString &pattern, const QString *document)
{
    QList<Draft> found;
    const QDir dir(folder());
    if (!dir.exists())
        return found;
    for (const QString &name : dir.entryList({pattern}, QDir::Files)) {
        Draft draft;
        if (!readFile(dir.filePath(name), &draft))
            continue;
        if (document && draft.document != *document)
            continue;
        draft.file = dir.filePath(name);
        found.append(std::move(draft));
    }
    std::sort(found.begin(), found.end(),
              [](const Draft &a, const Draft &b) { return a.written < b.written; });
    return found;
}

} // namespace

Status keep(Draft *draft)
{
    if (!ensurePrivateFolder(folder()))
        return Status::failure(u"下書きを保存するフォルダーを使えません: "_s +
                               QDir::toNativeSeparators(folder()));
    const QString file = folder() + u'/' + pathKey(draft->document) + u'-' +
                         draft->written.toUTC().toString(u"yyyyMMddHHmmsszzz"_s) + kSuffix;
    if (Status written = writeFileAtomically(file, serialized(*draft)); !written)
        return written;
    draft->file = file;
    return Status::success();
}

QList<Draft> of(const QString &document)
{
    return readAll(pathKey(document) + u"-*"_s + kSuffix, &document);
}

QList<Draft> all()
{
    return readAll(u"*"_s + kSuffix, nullptr);
}

void remove(const Draft &draft)
{
    if (!draft.file.isEmpty())
        QFile::remove(draft.file);
}

void discard(const QString &document, const QString &except)
{
    for (const Draft &draft : of(document)) {
        if (draft.file != except)
            remove(draft);
    }
}

bool isNewerThanItsDocument(const Draft &draft)
{
    const QFileInfo document(draft.document);
    return draft.document.isEmpty() || !document.exists() ||
           document.lastModified() <= draft.written;
}

} // namespace drafts
