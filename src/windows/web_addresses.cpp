#include "windows/web_addresses.h"

#include "data/captions.h"
#include "runtime/settings_file.h"

#include <QUrl>

namespace windows {
namespace {

// Only web addresses reach the browser; a settings file must not be able to
// make the program open a local file or run a handler of another scheme.
QString webAddress(const QString& key, const QString& fallback)
{
    const QString value = rt::getIni(webPagesSection, key, fallback, settingsFileName).trimmed();
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return fallback;
    return value;
}

} // namespace

QString homePageAddress()
{
    return webAddress(homePageKey, defaultHomePage);
}

QString productPageAddress()
{
    return webAddress(productPageKey, defaultProductPage);
}

} // namespace windows
