#include "components/addressrules.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString kFilePrefix = u"file://"_s;

// "C:\site\a.html", "c:/site/a.html": a Windows path from the root of a drive.
bool isDrivePath(const QString &text)
{
    return text.size() >= 3 && text.at(0).isLetter() && text.at(0).unicode() < 128 &&
           text.at(1) == u':' && (text.at(2) == u'\\' || text.at(2) == u'/');
}

// The local file a path names, in the form QUrl::fromLocalFile() expects. A drive
// path keeps its drive and gets forward slashes; a POSIX path is taken as it is
// (a backslash is an ordinary character in a POSIX file name).
QUrl localFileUrl(const QString &path)
{
    if (isDrivePath(path))
        return QUrl::fromLocalFile(QString(path).replace(u'\\', u'/'));
    return QUrl::fromLocalFile(path);
}

bool isAbsoluteLocalPath(const QString &text)
{
    return text.startsWith(u'/') || isDrivePath(text);
}

// No file has a NUL in its name; Qt would warn on the standard error for each
// such path it is asked about.
bool fileExists(const QString &path)
{
    return !path.contains(QChar(0)) && QFileInfo::exists(path);
}

// What follows "file://" when it is an absolute path. The program writes the raw
// path there ("file://" + "/a/100%.html"); the address box shows the engine's
// own address back ("file:///a/100%25.html", "file:///a/b.html#part"), so a path
// that names no file but whose reading as an address names an existing one is
// read as that address. A path that names a file always wins.
QUrl fileAddressUrl(const QString &address, const QString &path)
{
    // "file:///C:/site/a.html" as an address: the drive comes after the slash.
    const QString drivePath =
        path.startsWith(u'/') && isDrivePath(path.mid(1)) ? path.mid(1) : path;
    const QUrl raw = localFileUrl(drivePath);
    if (fileExists(raw.toLocalFile()))
        return raw;
    const QUrl asAddress(address, QUrl::TolerantMode);
    if (asAddress.isValid() && asAddress.isLocalFile() && fileExists(asAddress.toLocalFile()))
        return asAddress;
    return raw;
}

// Schemes the preview does not follow from the address box: a one-letter scheme
// is a drive ("C:foo" is a path relative to a drive's current folder, which the
// preview has no notion of); "javascript:" would run in the page shown and starts
// no load at all.
bool isRefusedScheme(const QUrl &url)
{
    return url.scheme().size() == 1 || url.scheme() == u"javascript"_s;
}

bool needsHost(const QUrl &url)
{
    return url.scheme() == u"http"_s || url.scheme() == u"https"_s;
}

QString percentDecoded(const QString &text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

} // namespace

QUrl addressToUrl(const QString &address)
{
    if (address.isEmpty())
        return {};

    if (address.startsWith(kFilePrefix, Qt::CaseInsensitive)) {
        const QString rest = address.mid(kFilePrefix.size());
        // An empty document path: an empty page rather than a listing of the root.
        if (rest.isEmpty())
            return QUrl(u"about:blank"_s);
        if (isAbsoluteLocalPath(rest))
            return fileAddressUrl(address, rest);
    } else if (isAbsoluteLocalPath(address)) {
        return localFileUrl(address);
    }

    // An explicit "scheme://" that does not parse is not guessed at:
    // QUrl::fromUserInput("http://exa mple.com") makes up "http://http//exa mple.com".
    static const QRegularExpression explicitScheme(u"^[A-Za-z][A-Za-z0-9+.-]*://"_s);
    if (explicitScheme.match(address).hasMatch() && !QUrl(address).isValid())
        return {};

    const QUrl url = QUrl::fromUserInput(address);
    if (!url.isValid() || url.isEmpty() || isRefusedScheme(url) ||
        (needsHost(url) && url.host().isEmpty()))
        return {};
    return url;
}

QString fallbackLocationName(const QUrl &url)
{
    if (url.isEmpty())
        return {};
    if (url.isLocalFile()) {
        QString path = url.toLocalFile();
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        const QString name = QFileInfo(path).fileName();
        if (!name.isEmpty())
            return name;
    }
    if (!url.host().isEmpty())
        return url.host();
    return url.toString();
}

QString locationName(const QString &engineTitle, const QUrl &url)
{
    if (engineTitle.isEmpty())
        return fallbackLocationName(url);

    // The engine's stand-ins, compared without percent-encoding: it shows
    // "127.0.0.1:8765/a.html" for a web page without a title, the host for a web
    // page that failed, "100%25.html" for a local file without a title and the
    // whole address for a local file that is missing.
    const QString title = percentDecoded(engineTitle);
    const QString whole = percentDecoded(url.toString());
    QString withoutScheme = whole.mid(url.scheme().size() + 1);
    if (withoutScheme.startsWith(u"//"_s))
        withoutScheme.remove(0, 2);
    const bool standIn = title == whole || title == withoutScheme ||
                         (withoutScheme.endsWith(u'/') && title == withoutScheme.chopped(1)) ||
                         (!url.host().isEmpty() && title == url.host()) ||
                         (url.isLocalFile() && title == url.fileName(QUrl::FullyDecoded));
    return standIn ? fallbackLocationName(url) : engineTitle;
}
