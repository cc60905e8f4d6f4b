#include "windows/web_addresses.h"

#include "data/captions.h"
#include "runtime/settings_file.h"

#include <QRegularExpression>

namespace windows {
namespace {

QString address(const QString& key, const QString& fallback)
{
    const QString value = rt::getIni(webPagesSection, key, fallback, settingsFileName).trimmed();
    return webPageUrl(value).isEmpty() ? fallback : value;
}

} // namespace

// Only web addresses reach the browser: a settings file must not make the
// program open a local file or hand a URL to the handler of another scheme.
QUrl webPageUrl(const QString& address)
{
    static const QRegularExpression hasScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    if (!hasScheme.match(text).hasMatch())
        text.prepend(QStringLiteral("https://"));
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return url;
}

QString homePageAddress()
{
    return address(homePageKey, defaultHomePage);
}

QString productPageAddress()
{
    return address(productPageKey, defaultProductPage);
}

QUrl homePageUrl()
{
    return webPageUrl(homePageAddress());
}

QUrl productPageUrl()
{
    return webPageUrl(productPageAddress());
}

} // namespace windows
