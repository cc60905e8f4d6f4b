#pragma once

#include <QString>

namespace windows {

// The maker's home page (the About box's link, Help > "Go to Orvane...") and
// the product's page (Help > "Go to Quirlane Home Page..."). Settings of
// Quirlane.ini, section "WebPages", keys "HomePage" and "ProductPage"; a
// missing, blank or non-web address gives the built-in one.
QString homePageAddress();
QString productPageAddress();

inline const QString webPagesSection = QStringLiteral("WebPages");
inline const QString homePageKey = QStringLiteral("HomePage");
inline const QString productPageKey = QStringLiteral("ProductPage");
inline const QString defaultHomePage = QStringLiteral("https://www.orvane.example/");
inline const QString defaultProductPage = QStringLiteral("https://www.quirlane.example/");

} // namespace windows
