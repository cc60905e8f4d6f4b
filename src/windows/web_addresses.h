// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

namespace windows {

// The maker's home page (the About box's link, Help > "Go to Orvane...") and
// the product's page (Help > "Go to Quirlane Home Page..."), as full http or
// https addresses. Settings of Quirlane.ini, section "WebPages", keys
// "HomePage" and "ProductPage", written as a user would type them
// ("www.orvane.example" is https). A missing, blank or non-web address gives
// the built-in one.
QString homePageAddress();
QString productPageAddress();
QUrl homePageUrl();
QUrl productPageUrl();
// Opens a page in the system's browser. When none can be started, a message
// says so and shows the address, to be copied into a browser by hand.
void openWebPage(const QString& address);
// A null URL unless the address is a web address with a host.
QUrl webPageUrl(const QString& address);
// An address as a caption shows it: without "https://" and a closing "/".
QString shownAddress(const QString& address);

inline const QString webPagesSection = QStringLiteral("WebPages");
inline const QString homePageKey = QStringLiteral("HomePage");
inline const QString productPageKey = QStringLiteral("ProductPage");
inline const QString defaultHomePage = QStringLiteral("www.orvane.example");
inline const QString defaultProductPage = QStringLiteral("www.quirlane.example");

} // namespace windows
