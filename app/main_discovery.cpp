// The picker behind "Select..." beside "Stop Process:".
#include "main.h"

#include "list.h"
#include "services.h"

#include <QLineEdit>

void TAppForm::BitBtn2Click()
{
    // The picker writes the chosen entry straight into Edit1 and Edit2.
    TFormList picker(
        Edit1, Edit2,
        [this](const QString& machine, quint32 type, quint32 state, QStringList* names) {
            return ServiceGetList(machine, type, state, names);
        },
        this);
    picker.exec();
}

bool TAppForm::ServiceGetList(const QString& sMachine, quint32 dwServiceType,
                              quint32 dwServiceState, QStringList* slServicesList)
{
    return ::ServiceGetList(sMachine, dwServiceType, dwServiceState, slServicesList);
}
