// Stopping processes by name, the way a Stop cell names them.
#pragma once

#include "platform.h"

#include <QString>

// Matches processes against one Stop cell: the executable's file name or its full path
// equals the cell, comparing ASCII letters without regard to case and every other
// character exactly. A cell naming an existing file also matches processes running that
// file under any other name for it (symbolic links resolved).
class ProcessNameMatcher
{
public:
    explicit ProcessNameMatcher(const QString& name);
    bool operator()(const platform::ProcessInfo& process) const;

private:
    QString m_name;     // folded
    QString m_resolved; // folded real path of the named file, or empty
};

// True when `a` and `b` are equal after turning ASCII a-z into A-Z on both sides.
bool EqualsAsciiNoCase(QStringView a, QStringView b);

// Kills every running process that matches `name` (see ProcessNameMatcher). Each is
// signalled through its own /proc handle, so a reused process id is never hit; processes
// that cannot be killed are passed over. Returns how many were signalled. An empty name
// matches nothing.
int TerminateProcessByName(const QString& name);
