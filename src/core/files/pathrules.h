// Path rules of the file chooser, with the platform's separator.
#pragma once

#include <QString>

namespace paths {

QChar separator(); // '/' here, '\' on Windows

// The folder part used to build a selected file's path: a root folder ("/",
// "C:\") loses its trailing separator so that folder + separator + name always
// has exactly one separator.
QString deriveFileFolder(const QString &listFolder);

// folder, separator, name, as built.
QString join(const QString &folder, const QString &name);

// The process's current directory in native notation.
QString currentDirectory();

// Whether two paths name the same file: the same place once made absolute and
// clean, or, for files that exist, the same file behind links.
bool sameFile(const QString &a, const QString &b);

// "file://" followed by the path, as the preview is given documents.
QString fileAddress(const QString &path);

} // namespace paths
