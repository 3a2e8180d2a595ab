// Process-wide values written once on the GUI thread while the main window is created
// and only read afterwards (also from the update-check thread).
#pragma once

#include <QString>

// Identity from the version resource.
extern QString AppCompany;
extern QString AppProduct;
extern QString AppTitle;     // AppCompany + " - " + AppProduct
extern QString ShortVersion; // "major.minor"

// The data folder, with a trailing "/".
extern QString DataDir;

// Host (and optional ":port") of the maker's web server: the build setting, unless a test
// has set another.
QString MakerHost();
void SetMakerHost(const QString& host);
