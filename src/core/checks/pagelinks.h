// The links of a page checked against the disk, read as the browser engine of the
// preview reads them: the same elements and attributes, the same resolution
// against the page's file (or its <base>), the same file names on disk.
#pragma once

#include "checks/finding.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace checks {

// The links of a page checked against the disk.
// utf8: the page's text as the editor holds it (UTF-8); documentPath: the file the
// page is saved as (absolute, native separators), from which relative addresses
// are resolved. Returns a Finding (check = Check::Links) for each link that leads
// nowhere (Severity::Error) and each remote address (Severity::NotChecked), in
// the order of the text, with offset/length covering the attribute's value as it
// stands in the text, and line/column filled in. Each address of a srcset is a
// finding of its own, covering that address alone.
//
// Nothing but the file system is read: other pages only for their anchors, each
// once and only its first megabytes. Touches no QObject; safe on any thread.
// With an empty documentPath (a page never saved) only remote addresses and the
// page's own anchors are looked at.
QList<Finding> checkLinks(QByteArrayView utf8, const QString &documentPath);

} // namespace checks
