#include "datafolder.h"

#include "appstate.h"
#include "platform.h"

namespace {
QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}
} // namespace

bool IsFolderWritable(const QString& folder)
{
    return platform::ProbeCreateFile(withSlash(folder) + QStringLiteral("chk.tmp"));
}

void SelectDataDir(const QString& programFolder)
{
    QString folder = programFolder;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (IsFolderWritable(folder)) {
        DataDir = withSlash(folder);
        return;
    }
    // Each level is created on its own; an existing folder is fine, and a folder that
    // cannot be made shows up later as a failed save.
    platform::MakeFolder(platform::AppDataFolder());
    platform::MakeFolder(platform::AppDataFolder() + QLatin1Char('/') + AppCompany);
    platform::MakeFolder(platform::AppDataFolder() + QLatin1Char('/') + AppCompany +
                         QLatin1Char('/') + AppProduct);
    DataDir = platform::AppDataFolder() + QLatin1Char('/') + AppCompany + QLatin1Char('/') +
              AppProduct + QLatin1Char('/');
}
