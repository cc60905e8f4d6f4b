// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/web_addresses.h"

#include "data/captions.h"
#include "runtime/interaction.h"
#include "runtime/settings_file.h"

#include <QRegularExpression>

namespace windows {
namespace {

// The setting goes through webPageUrl before use, so a blank or non-web entry ends up as the
// built-in page.
QString address(const QString& key, const QString& fallback)
{
    QUrl url = webPageUrl(rt::getIni(webPagesSection, key, fallback, settingsFileName));
    if (url.isEmpty())
        url = webPageUrl(fallback);
    return url.toString();
}

} // namespace

// Only web addresses reach the browser: a settings file must not make the
// program open a local file or hand a URL to the handler of another scheme.
QUrl webPageUrl(const QString& address)
{
    // "mailto:x", "javascript:x"; not "example.net:8080", which is a port.
    static const QRegularExpression otherScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d)"));
    QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    if (!text.contains(u"://")) {
        if (otherScheme.match(text).hasMatch())
            return {};
        text.prepend(QStringLiteral("https://"));
    }
    QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return url;
}

void openWebPage(const QString& address)
{
    if (rt::interaction().openUrl(QUrl(address)))
        return;
    rt::message(QStringLiteral("No web browser could be started.|"
                               "To see the page, open this address in a browser:|%1")
                    .arg(address),
                QStringLiteral("Web Page"), rt::Icon::Information);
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
    return QUrl(homePageAddress());
}

QUrl productPageUrl()
{
    return QUrl(productPageAddress());
}

QString shownAddress(const QString& address)
{
    QString shown = address;
    for (const QLatin1String scheme : {QLatin1String("https://"), QLatin1String("http://")}) {
        if (shown.startsWith(scheme, Qt::CaseInsensitive)) {
            shown.remove(0, scheme.size());
            break;
        }
    }
    if (shown.endsWith(u'/'))
        shown.chop(1);
    return shown;
}

} // namespace windows
