// Small helpers the tests share: fixture paths, whole-file reads and writes,
// names that are not text, what a cut-short save leaves in the safety folder,
// Japanese text, and acting as an ordinary user for permission cases.
#pragma once

#include "common/fileio.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>

#include <QStringList>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

inline QString fixturePath(const QString &name)
{
    return QString::fromUtf8(TOLVANE_FIXTURES) + QStringLiteral("/codec/") + name;
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable>");
    return file.readAll();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Makes the safety folder as the program makes it, readable by its user alone.
inline bool makeSafetyFolder()
{
    return QDir().mkpath(safetyCopyFolder()) &&
           QFile::setPermissions(safetyCopyFolder(),
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Leaves what a write in place that was cut short leaves: the old content of the
// file at path in a safety copy named after the content the write was writing.
// The copy's path, or an empty string when it could not be made.
inline QString leaveSafetyCopy(const QString &path, const QByteArray &writing,
                               const QByteArray &old)
{
    const auto key = [](const QByteArray &bytes) {
        return QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16));
    };
    const QString copy = safetyCopyFolder() + u'/' +
                         key(QFile::encodeName(QFileInfo(path).absoluteFilePath())) + u'-' +
                         key(writing) + u'-' + QFileInfo(path).fileName();
    return makeSafetyFolder() && writeBytes(copy, old) ? copy : QString();
}

// Whether the text holds kana or kanji.
inline bool isJapanese(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() >= 0x3040 && c.unicode() <= 0x30ff) || // kana
               (c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff);   // kanji
    });
}

#ifdef Q_OS_UNIX
// Makes a file whose name is given as the system's bytes, text or not, as other
// programs may make one.
inline bool writeUnderRawName(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

// The names in a folder as the system has them (Qt's own listing leaves out those
// that are not text), decoded as the program decodes names; hidden ones left out.
inline QStringList namesOnDisk(const QString &folder)
{
    QStringList names;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            names << QFile::decodeName(entry->d_name);
    }
    ::closedir(dir);
    return names;
}
#endif

// Root writes into read-only folders, replaces read-only files and reads
// unreadable ones; for the scope of a permission case the process acts as the
// unprivileged user "nobody", real and effective, the way an ordinary user runs
// the program (Qt asks access(2), which looks at the real user).
class AsOrdinaryUser {
public:
    AsOrdinaryUser()
    {
#ifdef Q_OS_UNIX
        if (getuid() == 0 && geteuid() == 0) {
            m_group = setresgid(65534, 65534, 0) == 0;
            m_dropped = m_group && setresuid(65534, 65534, 0) == 0;
        }
        m_effective = m_dropped || (getuid() != 0 && geteuid() != 0);
#endif
    }
    ~AsOrdinaryUser()
    {
#ifdef Q_OS_UNIX
        if (m_dropped && setresuid(0, 0, 0) != 0)
            qFatal("cannot take the privileges back");
        if (m_group && setresgid(0, 0, 0) != 0)
            qFatal("cannot take the group back");
#endif
    }
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

    bool effective() const
    {
        return m_effective;
    }

private:
    bool m_group = false;
    bool m_dropped = false;
    bool m_effective = false;
};
