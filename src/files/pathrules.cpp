#include "files/pathrules.h"

#include <QDir>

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

QString fileAddress(const QString &path)
{
    return QStringLiteral("file://") + path;
}

} // namespace paths
