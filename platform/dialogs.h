// Texts and dialogs shared by every window: the text lookup, the custom confirmation
// dialog, message boxes, file dialogs and the beep. Everything shown goes through here,
// so tests can answer a dialog ahead of time instead of facing a modal window.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// Every caption and message a window sets at run time passes through here. The program
// has one language, so it returns its argument unchanged.
QString LookupText(const QString& key);

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };

// The buttons a dialog may carry; combine with |.
enum MsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
    mbClose = 1u << 11,
};

// Modal results as the dialogs report them.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrHelp = 9,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14,
};

// A modal message dialog centred on the screen. Buttons are created in the fixed order
// Yes, No, OK, Cancel, Abort, Retry, Ignore, All, No to All, Yes to All, Help, Close (only
// those in `buttons`); `captions` relabel them in that order, extra captions are ignored
// and buttons without one keep their stock text. OK, else Yes, else Retry is the default
// button; Cancel, else No, else OK answers Escape. Returns the ModalResult.
int MessageDlgCustom(const QString& msg, MsgDlgType type, unsigned buttons, const QString& caption,
                     const QStringList& captions);

namespace Dialogs {

enum class Kind { Information, Warning, Critical };

// A message box with one OK button; the text is always shown as plain text.
void message(QWidget* parent, Kind kind, const QString& title, const QString& text);

// A file-open or file-save dialog; an empty result means cancelled.
QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                     const QString& filter, QString* selectedFilter = nullptr);
QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                     const QString& filter, QString* selectedFilter = nullptr);

// The system's plain beep.
void beep();

// --- test hooks ---
struct Shown
{
    QString what; // "message", "confirm", "open", "save"
    QString title;
    QString text;
};
// Answers the next dialog without showing it: a ModalResult for MessageDlgCustom, a file
// name for the file dialogs (empty = cancelled); message boxes take any answer.
void pushAnswer(const QString& answer);
void pushAnswer(int modalResult);
// Dialogs answered from the queue, in order, and beeps since the last clear.
QList<Shown> shown();
int beeps();
void clearRecord();

} // namespace Dialogs
