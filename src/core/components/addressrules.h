// How the preview reads an address string (no widgets; tested on its own).
#pragma once

#include <QString>
#include <QUrl>

// "file://" followed by an absolute path (POSIX or a Windows drive path with
// backslashes), or a bare absolute path, gives that local file; anything else is
// read as a browser's address bar reads it. An empty or unusable string gives an
// invalid QUrl; nothing is trimmed. "file://" alone gives an empty page. When the
// path after "file://" names no file but the whole string read as an address does
// (the engine's own form, "file:///a/100%25.html"), that file is meant.
QUrl addressToUrl(const QString &address);

// The name of a location when its page has no title: the file name of a local
// file, else the host, else the whole address.
QString fallbackLocationName(const QUrl &url);

// The name of the location shown: the page's title, or fallbackLocationName()
// when the engine reports none or only one of the stand-ins it makes up for a
// page without a title (the address, the address without its scheme, the host,
// the file name as it appears in the address).
QString locationName(const QString &engineTitle, const QUrl &url);
