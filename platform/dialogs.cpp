/*
 * Routes every dialog through a queue of prepared answers. Each dialog function first calls
 * takeAnswer, which pops the oldest queued answer and records the dialog in g_shown, and only an
 * empty queue lets a real modal window appear. pushAnswer fills the queue, shown() and beeps()
 * read the record, and clearRecord empties all three. Answers are taken strictly in order whatever
 * the dialog type, so a test must queue them in the order the dialogs will come up.
 */
#include "dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <deque>

QString LookupText(const QString& key)
{
    return key;
}

namespace {

// One row of the button table: the bit tested in the caller's mask, the untranslated stock caption
// (translated in the "Dialogs" context only when used), the result returned on a click, and the
// role QMessageBox lays the button out by.
struct ButtonDef
{
    MsgDlgBtn flag;
    const char* stock;
    ModalResult result;
    QMessageBox::ButtonRole role;
};

// The fixed creation order of the dialog's buttons.
constexpr ButtonDef kButtons[] = {
    {mbYes, QT_TRANSLATE_NOOP("Dialogs", "&Yes"), mrYes, QMessageBox::YesRole},
    {mbNo, QT_TRANSLATE_NOOP("Dialogs", "&No"), mrNo, QMessageBox::NoRole},
    {mbOK, QT_TRANSLATE_NOOP("Dialogs", "OK"), mrOk, QMessageBox::AcceptRole},
    {mbCancel, QT_TRANSLATE_NOOP("Dialogs", "Cancel"), mrCancel, QMessageBox::RejectRole},
    {mbAbort, QT_TRANSLATE_NOOP("Dialogs", "&Abort"), mrAbort, QMessageBox::RejectRole},
    {mbRetry, QT_TRANSLATE_NOOP("Dialogs", "&Retry"), mrRetry, QMessageBox::AcceptRole},
    {mbIgnore, QT_TRANSLATE_NOOP("Dialogs", "&Ignore"), mrIgnore, QMessageBox::AcceptRole},
    {mbAll, QT_TRANSLATE_NOOP("Dialogs", "&All"), mrAll, QMessageBox::YesRole},
    {mbNoToAll, QT_TRANSLATE_NOOP("Dialogs", "N&o to All"), mrNoToAll, QMessageBox::NoRole},
    {mbYesToAll, QT_TRANSLATE_NOOP("Dialogs", "Yes to &All"), mrYesToAll, QMessageBox::YesRole},
    {mbHelp, QT_TRANSLATE_NOOP("Dialogs", "&Help"), mrHelp, QMessageBox::HelpRole},
    {mbClose, QT_TRANSLATE_NOOP("Dialogs", "&Close"), mrClose, QMessageBox::RejectRole},
};

// A queued answer; isInt says whether number (for MessageDlgCustom) or text (for the file dialogs)
// carries it.
struct Answer
{
    bool isInt;
    int number;
    QString text;
};

std::deque<Answer> g_answers;
QList<Dialogs::Shown> g_shown;
// Counts beep() calls until clearRecord; the system beep still sounds each time.
int g_beeps = 0;

bool takeAnswer(const QString& what, const QString& title, const QString& text, Answer* out)
{
    if (g_answers.empty())
        return false;
    *out = g_answers.front();
    g_answers.pop_front();
    g_shown.append({what, title, text});
    return true;
}

// Custom, and any value not listed, gets no icon.
QMessageBox::Icon iconFor(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::Warning:
        return QMessageBox::Warning;
    case MsgDlgType::Error:
        return QMessageBox::Critical;
    case MsgDlgType::Information:
        return QMessageBox::Information;
    case MsgDlgType::Confirmation:
        return QMessageBox::Question;
    case MsgDlgType::Custom:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

int MessageDlgCustom(const QString& msg, MsgDlgType type, unsigned buttons, const QString& caption,
                     const QStringList& captions)
{
    Answer answer;
    // A queued int is returned as is, even when it matches none of the requested buttons; a queued
    // text answer turns into mrNone.
    if (takeAnswer(QStringLiteral("confirm"), caption, msg, &answer))
        return answer.isInt ? answer.number : mrNone;

    QMessageBox box(iconFor(type), caption, msg, QMessageBox::NoButton);
    box.setTextFormat(Qt::PlainText);
    QList<QPair<QPushButton*, ModalResult>> made;
    QPushButton* ok = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* retry = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* no = nullptr;
    for (const ButtonDef& def : kButtons) {
        if (!(buttons & def.flag))
            continue;
        // Captions follow the creation order, not the order the caller names buttons in.
        const qsizetype n = made.size();
        // Example: mbYes|mbNo|mbCancel with captions {"Save", "Discard"} gives Yes "Save", No
        // "Discard" and Cancel its stock text, because n counts the buttons already made: 0, 1,
        // then 2.
        const QString text = n < captions.size()
                                 ? captions.at(n)
                                 : QCoreApplication::translate("Dialogs", def.stock);
        QPushButton* button = box.addButton(text, def.role);
        made.append({button, def.result});
        // Only these five are remembered, because only they take part in choosing the default and
        // Escape buttons below.
        switch (def.flag) {
        case mbOK:
            ok = button;
            break;
        case mbYes:
            yes = button;
            break;
        case mbRetry:
            retry = button;
            break;
        case mbCancel:
            cancel = button;
            break;
        case mbNo:
            no = button;
            break;
        default:
            break;
        }
    }
    // In the example above there is no OK, so Yes becomes the default and Cancel answers Escape.
    if (QPushButton* def = ok ? ok : yes ? yes : retry)
        box.setDefaultButton(def);
    if (QPushButton* esc = cancel ? cancel : no ? no : ok)
        box.setEscapeButton(esc);
    box.exec();
    // Maps the clicked button back to its result; when none of the made buttons was clicked, the
    // result is mrCancel.
    for (const auto& [button, result] : made) {
        if (box.clickedButton() == button)
            return result;
    }
    return mrCancel;
}

namespace Dialogs {

void message(QWidget* parent, Kind kind, const QString& title, const QString& text)
{
    Answer answer;
    // Any queued answer dismisses a message box, and its value is discarded.
    if (takeAnswer(QStringLiteral("message"), title, text, &answer))
        return;
    const QMessageBox::Icon icon = kind == Kind::Information ? QMessageBox::Information
                                   : kind == Kind::Warning   ? QMessageBox::Warning
                                                             : QMessageBox::Critical;
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                     const QString& filter, QString* selectedFilter)
{
    Answer answer;
    // The queued text is the chosen file name and selectedFilter is left untouched; an int answer
    // carries empty text, which reads as cancelled. The filter, not the folder, is recorded as the
    // shown text.
    if (takeAnswer(QStringLiteral("open"), caption, filter, &answer))
        return answer.text;
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, selectedFilter);
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                     const QString& filter, QString* selectedFilter)
{
    Answer answer;
    if (takeAnswer(QStringLiteral("save"), caption, filter, &answer))
        return answer.text;
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter);
}

void beep()
{
    ++g_beeps;
    QApplication::beep();
}

void pushAnswer(const QString& answer)
{
    g_answers.push_back({false, 0, answer});
}

void pushAnswer(int modalResult)
{
    g_answers.push_back({true, modalResult, {}});
}

QList<Shown> shown()
{
    return g_shown;
}

int beeps()
{
    return g_beeps;
}

void clearRecord()
{
    g_answers.clear();
    g_shown.clear();
    g_beeps = 0;
}

} // namespace Dialogs
