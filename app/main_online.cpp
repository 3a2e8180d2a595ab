// Update-check and feedback handlers of the main window.
#include "main.h"

#include "check.h"
#include "feedback.h"
#include "newversion.h"
#include "requestfields.h"

#include <QAction>
#include <QPointer>
#include <QSettings>
#include <QTimer>

void TAppForm::TimerCheckerTimer()
{
    if (!m_checkStarted) {
        m_checkStarted = true;
        LocaleTag(); // the locale is taken as it is at start-up
        StartUpdateCheck();
        return;
    }
    if (!CheckFinished.load(std::memory_order_acquire))
        return; // the next tick looks again
    TimerChecker->stop();
    UpdateNotifications1->setEnabled(true);
    if (ShowUpdateFlag == 0)
        UpdateNotifications1->setChecked(false);
    if (UpdateAvailable)
        ShowNewVersionPopup(this);
}

// Runs after the action has toggled its own check mark; the stored choice follows the
// mark and governs the next start.
void TAppForm::UpdateNotifications1Click()
{
    if (!UpdateSettingsKey)
        return;
    UpdateSettingsKey->setValue(QStringLiteral("ShowUpdate"), UpdateNotifications1->isChecked()
                                                                  ? QStringLiteral("1")
                                                                  : QStringLiteral("0"));
    UpdateSettingsKey->sync();
}

void TAppForm::SendFeedback1Click()
{
    QPointer<TFeedbackForm> form = new TFeedbackForm(this);
    form->exec();
}
