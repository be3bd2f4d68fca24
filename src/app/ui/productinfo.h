#pragma once
// What the program says about itself: its version and the maker's addresses. The addresses
// are settings of the product, keys Email and Site of section [Product] in
// $XDG_CONFIG_HOME/lineon/product.conf (~/.config/lineon by default).

#include <QString>

namespace lineo {

class ProductInfo
{
public:
    QString email;
    QString site;

    // The addresses from product.conf, each with its default when absent or empty.
    static ProductInfo read();
    static QString settingsFile();

    static QString defaultEmail() { return QStringLiteral("info@lineon.example"); }
    static QString defaultSite() { return QStringLiteral("https://lineon.example"); }

    // The version compiled into the program, through versionText.
    static QString programVersion();
    // "0.0.0.0" for a version text shorter than 2 characters, else the text itself.
    static QString versionText(const QString &compiled);
};

} // namespace lineo
