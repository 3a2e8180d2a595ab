// The update check: once per program start a background thread asks the maker's web
// server for the latest version, keeps its bookkeeping in a per-user key store and leaves
// its results in the process-wide values below for the main window and the popup.
#pragma once

#include <QSettings>
#include <QString>
#include <QThread>

#include <atomic>

// --- results, written by the run; read by others only after CheckFinished ---
// Published with release ordering as the run's last write; read it with acquire.
extern std::atomic<bool> CheckFinished;
extern bool UpdateAvailable;
extern QString LatestVersion;
extern QString DownloadUrl;
extern int ShowUpdateFlag;
// The key store ("Settings" group), created by the run and kept until the process ends;
// after the run only the GUI thread uses it.
extern QSettings* UpdateSettingsKey;
// Error record of the run (entries separated by two CR) and its flag; diagnosis only.
extern QString CheckLog;
extern bool CheckFailed;

// Adds a non-blank text to CheckLog and sets CheckFailed; blank texts are ignored.
void AppendCheckLog(const QString& text);
void ClearCheckLog();

// The value of a one-line element "<name>value</name>" (lower-case tag, nothing before or
// after it), else empty.
QString ExtractTag(const QString& line, const QString& name);

// Reversible encoding of the stored download address: UTF-8, a running-key XOR, upper-case
// hexadecimal. UnscrambleText of damaged text gives empty text.
QString ScrambleText(const QString& text);
QString UnscrambleText(const QString& text);

// Host of the maker's web server + "/php/check2.php", without a scheme.
QString CheckLocation();
// Folder of the per-user key stores (outside the data folder) and the file of one key.
QString UpdateKeyFolder();
QString UpdateKeyPath(const QString& keyName);
// Today's date (from Clock) in the user's short date format.
QString TodayDateText();

// One whole run, on the calling thread. It always ends with CheckFinished set.
void RunUpdateCheck();

// The check's thread; it deletes itself when the run has ended.
class TChecker : public QThread
{
    Q_OBJECT

public:
    explicit TChecker(QObject* parent = nullptr);
    ~TChecker() override;

protected:
    void run() override;
};

// Creates and starts a TChecker. At application exit a run still under way is told to
// stop its transfer and is given a moment to end.
void StartUpdateCheck();

// --- test hooks ---
// Time-out of each attempt (10000 ms unless set).
void SetCheckTimeoutForTest(int ms);
// The short date format TodayDateText uses; empty restores the user's.
void SetShortDateFormatForTest(const QString& format);
// Back to the state of a fresh process (the key store object is released).
void ResetUpdateCheckForTest();
