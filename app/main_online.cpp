// Update-check handlers of the main window.
#include "main.h"

#include <QTimer>

void TAppForm::TimerCheckerTimer()
{
    TimerChecker->stop();
}

void TAppForm::UpdateNotifications1Click() {}

void TAppForm::SendFeedback1Click() {}
