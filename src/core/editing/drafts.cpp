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

// Reads a draft's fields up to its text; false when they are not a draft's.
bool readHead(QDataStream &in, Draft *read)
{
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    if (magic != kMagic || version != kVersion)
        return false;
    qint8 newLine = 0;
    in >> read->document >> read->format.encoding >> read->format.byteOrderMark >> newLine >>
        read->format.exact >> read->format.oneCharacterPerByte >> read->format.recoded >>
        read->written;
    if (in.status() != QDataStream::Ok || newLine < 0 || newLine > qint8(LineEnding::Cr) ||
        !read->written.isValid())
        return false;
    read->format.newLine = LineEnding(newLine);
    return true;
}

bool deserialize(const QByteArray &bytes, Draft *draft)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    Draft read;
    if (!readHead(in, &read))
        return false;
    in >> read.utf8;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return false;
    *draft = std::move(read);
    return true;
}

// The document a draft's file belongs to, read from its start alone: the text is
// not read, only its size checked against the rest of the file, so that the answer
// is the one a whole read gives.
bool readDocument(const QString &file, QString *document)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QDataStream stream(&in);
    stream.setVersion(QDataStream::Qt_6_0);
    Draft read;
    quint32 textSize = 0;
    if (!readHead(stream, &read))
        return false;
    stream >> textSize;
    if (stream.status() != QDataStream::Ok)
        return false;
    // A null text is written as a size of all ones and nothing after it.
    const qint64 rest = in.size() - in.pos();
    if (rest != (textSize == 0xffffffffU ? 0 : qint64(textSize)))
        return false;
    *document = std::move(read.document);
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

// The files of the drafts folder named for the pattern.
QStringList draftFiles(const QString &pattern)
{
    const QDir dir(folder());
    QStringList files;
    for (const QString &name : dir.entryList({pattern}, QDir::Files))
        files.append(dir.filePath(name));
    return files;
}

// The drafts whose files are named for the pattern and belong to the document
// (two paths may share a key), or every one for an empty document filter.
QList<Draft> readAll(const QString &pattern, const QString *document)
{
    QList<Draft> found;
    for (const QString &file : draftFiles(pattern)) {
        Draft draft;
        if (!readFile(file, &draft))
            continue;
        if (document && draft.document != *document)
            continue;
        draft.file = file;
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

QSet<QString> documents()
{
    QSet<QString> found;
    for (const QString &file : draftFiles(u"*"_s + kSuffix)) {
        QString document;
        if (readDocument(file, &document))
            found.insert(document);
    }
    return found;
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
