#include "components/atomicwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

// The path as the user knows it, for the reasons we return. A NUL cannot be shown.
QString shownPath(const QString &path)
{
    QString shown = QDir::toNativeSeparators(path);
    shown.replace(QChar(u'\0'), u"\\0"_s);
    return shown;
}

// Qt cuts a path at its first NUL and would then read or replace a different file,
// so such a path is refused before it reaches Qt.
bool isUsablePath(const QString &path)
{
    return !path.isEmpty() && !path.contains(QChar(u'\0'));
}

// Why an open, read or write failed, in the words of the interface. errno is read
// right after the failing call; where it says nothing we know (or on platforms that
// report through other means) Qt's own description is used.
QString describeFailure(int error, const QFileDevice &file)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return u"許可がありません"_s;
    case ENOENT:
        return u"見つかりません"_s;
    case ENOSPC:
        return u"ディスクに空きがありません"_s;
#ifdef EDQUOT
    case EDQUOT:
        return u"ディスクの使用量の上限を超えました"_s;
#endif
    case EROFS:
        return u"読み取り専用の場所です"_s;
    case EISDIR:
        return u"フォルダーです"_s;
    case ENAMETOOLONG:
        return u"名前が長すぎます"_s;
    default:
        return file.errorString();
    }
}

// The file a write through this path lands in: symbolic links are followed the way
// QSaveFile follows them, so the folder checked is the one the file is written in.
QFileInfo finalTarget(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info;
}

} // namespace

Status readWholeFile(const QString &path, QByteArray *bytes)
{
    const QString shown = shownPath(path);
    if (!isUsablePath(path))
        return Status::failure(u"ファイル名が正しくありません: "_s + shown);
    const QFileInfo info(path);
    if (!info.exists())
        return Status::failure(u"ファイルが見つかりません: "_s + shown);
    if (info.isDir())
        return Status::failure(u"ファイルではなくフォルダーです: "_s + shown);
    // Devices and pipes could block or never end; a document is a regular file.
    if (!info.isFile())
        return Status::failure(u"通常のファイルではありません: "_s + shown);

    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        return Status::failure(
            u"ファイルを開けません: %1 (%2)"_s.arg(shown, describeFailure(errno, file)));
    }

    // One buffer of the file's size, read into directly: large documents are read
    // without a second copy. A file that grows while it is read is read to its end.
    QByteArray data;
    const qint64 expected = file.size();
    if (expected > 0) {
        data.resize(expected);
        qint64 got = 0;
        while (got < expected) {
            errno = 0;
            const qint64 n = file.read(data.data() + got, expected - got);
            if (n < 0) {
                return Status::failure(u"ファイルを読み込めません: %1 (%2)"_s.arg(
                    shown, describeFailure(errno, file)));
            }
            if (n == 0)
                break;
            got += n;
        }
        data.truncate(got);
    }
    errno = 0;
    const QByteArray rest = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return Status::failure(
            u"ファイルを読み込めません: %1 (%2)"_s.arg(shown, describeFailure(errno, file)));
    }
    if (!rest.isEmpty())
        data.append(rest);
    *bytes = std::move(data);
    return Status::success();
}

Status writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QString shown = shownPath(path);
    if (!isUsablePath(path))
        return Status::failure(u"ファイル名が正しくありません: "_s + shown);
    const QFileInfo target = finalTarget(path);
    if (target.isDir())
        return Status::failure(u"ファイルではなくフォルダーです: "_s + shown);
    if (!QFileInfo(target.absolutePath()).isDir())
        return Status::failure(u"保存先のフォルダーがありません: "_s + shown);

    // QSaveFile writes a temporary file beside the target and renames it over the
    // target only in commit(), keeping the target's permissions and writing through
    // a symbolic link to the file it names.
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        return Status::failure(
            u"ファイルに書き込めません: %1 (%2)"_s.arg(shown, describeFailure(errno, file)));
    }
    // A full disk cuts a write short without reporting an error, and commit() would
    // then put the truncated file in place: any shortfall abandons the new file.
    errno = 0;
    const qint64 written = file.write(bytes);
    if (written != bytes.size()) {
        const int error = errno;
        const QString why = written < 0  ? describeFailure(error, file)
                            : error != 0 ? describeFailure(error, file)
                                         : u"途中までしか書き込めませんでした"_s;
        file.cancelWriting();
        file.commit(); // discards the temporary file; the target stays as it was
        return Status::failure(u"ファイルに書き込めません: %1 (%2)"_s.arg(shown, why));
    }
    // A small file is only buffered by write(). commit() flushes the buffer but does
    // not look at the outcome: on a full disk it would put an empty file in place
    // and report success. The buffer is flushed here, and checked.
    errno = 0;
    if (!file.flush()) {
        const QString why = describeFailure(errno, file);
        file.cancelWriting();
        file.commit();
        return Status::failure(u"ファイルに書き込めません: %1 (%2)"_s.arg(shown, why));
    }
    errno = 0;
    if (!file.commit()) {
        return Status::failure(
            u"ファイルを保存できません: %1 (%2)"_s.arg(shown, describeFailure(errno, file)));
    }
    return Status::success();
}
