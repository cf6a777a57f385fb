/*
 * Builds and compares the file chooser's paths with the platform separator, so that a folder
 * joined to a name has one separator and two spellings of one file compare equal.
 */
#include "files/pathrules.h"

#include <QDir>
#include <QFileInfo>

namespace paths {

QChar separator()
{
    return QDir::separator();
}

QString deriveFileFolder(const QString &listFolder)
{
    // A root ends with the separator ("/", "C:\"); every other folder does not.
    if (listFolder.endsWith(separator()))
        return listFolder.chopped(1);
    return listFolder;
}

QString join(const QString &folder, const QString &name)
{
    return folder + separator() + name;
}

QString currentDirectory()
{
    return QDir::toNativeSeparators(QDir::currentPath());
}

bool sameFile(const QString &a, const QString &b)
{
    // An empty path matches only another empty path; QFileInfo is never asked about it.
    if (a.isEmpty() || b.isEmpty())
        return a == b;
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath()))
        return true;
    const QString canonical = first.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so two missing files never match
    // here.
    return !canonical.isEmpty() && canonical == second.canonicalFilePath();
}

QString fileAddress(const QString &path)
{
    return QStringLiteral("file://") + path;
}

} // namespace paths
