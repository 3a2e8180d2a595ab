// Where the program keeps list.csv and settings.ini: next to the executable when that
// folder accepts new files ("portable"), else in the user's config folder.
#pragma once

#include <QString>

// True when a new file can be created in `folder`: probes with "chk.tmp", created
// exclusively and removed again. A leftover chk.tmp counts as not writable.
bool IsFolderWritable(const QString& folder);

// Sets DataDir (with a trailing "/"): `programFolder` when writable, else
// AppDataFolder/AppCompany/AppProduct/, created one level at a time.
void SelectDataDir(const QString& programFolder);
