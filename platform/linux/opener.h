// The desktop opener shared by opening Start cells and showing files.
#pragma once

#include <QString>

namespace platform {
// Hands `target` to xdg-open (or the test's stand-in) as one argument, detached.
bool OpenWithDesktop(const QString& target);
} // namespace platform
