/*
 * Defines the shared identity globals and the maker host, which keeps the build setting until
 * SetMakerHost replaces it.
 */
#include "appstate.h"

QString AppCompany;
QString AppProduct;
QString AppTitle;
QString ShortVersion;
QString DataDir;

namespace {
QString g_makerHost = QStringLiteral(BRISKLET_MAKER_HOST);
} // namespace

QString MakerHost()
{
    return g_makerHost;
}

void SetMakerHost(const QString& host)
{
    g_makerHost = host;
}
