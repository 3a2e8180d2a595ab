/*
 * Answers the picker's service query from the platform's running-service list, filtered only by
 * machine and by type bits.
 */
#include "services.h"

#include "platform.h"

bool ServiceGetList(const QString& sMachine, quint32 dwServiceType, quint32 /*dwServiceState*/,
                    QStringList* slServicesList)
{
    if (!sMachine.isEmpty())
        return false; // no other machine's manager is reachable
    QStringList names;
    if (!platform::ListRunningServices(&names))
        return false;
    // Either SERVICE_WIN32 bit alone is enough.
    if (dwServiceType & SERVICE_WIN32)
        slServicesList->append(names);
    return true;
}
