// Reading the address box, given any text (the bytes as UTF-8).
//
// Checked: nothing the box is given turns into an address that runs script in the
// page shown or takes a drive letter for a scheme; an empty text gives no address;
// a web address always has a host; a location without a title gets its fallback
// name, and a title is either shown as it is or, as a stand-in, replaced by it.
#include "fuzzcheck.h"

#include "components/addressrules.h"

#include <QString>
#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString address =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QUrl url = addressToUrl(address);

    fuzzCheck(!address.isEmpty() || !url.isValid(), "an empty address gives no address");
    if (url.isValid()) {
        const QString scheme = url.scheme().toLower();
        fuzzCheck(scheme != QStringLiteral("javascript"), "no script address is followed");
        fuzzCheck(scheme.size() != 1, "a drive letter is no scheme");
        if (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))
            fuzzCheck(!url.host().isEmpty(), "a web address has a host");
    }

    const QString fallback = fallbackLocationName(url);
    fuzzCheck(locationName(QString(), url) == fallback, "no title gives the fallback name");
    // The text itself as a page title: shown as it is unless it is a stand-in.
    const QString named = locationName(address, url);
    fuzzCheck(named == address || named == fallback, "a title is shown or stands in");
    return 0;
}
