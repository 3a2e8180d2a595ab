// The picker: lists the running processes (by full path) or the running services and
// fills the main window's "Stop Process:" and "Start File:" boxes from the chosen entry.
#pragma once

#include "services.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

class TFormList : public QDialog
{
    Q_OBJECT

public:
    // stopBox and startBox are the boxes "OK" fills (either may be null); services
    // answers the service list. Fills the list at once, in the current ServiceMode.
    TFormList(QLineEdit* stopBox, QLineEdit* startBox, ServiceLister services,
              QWidget* parent = nullptr);

    // Rebuilds the list in the current ServiceMode. A failed process snapshot is
    // reported and leaves the list as it was.
    void Refresh();

    QWidget* Panel2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

public slots:
    void Button1Click();
    void Button2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn1Click();
    void ListBox1DblClick();
    void BitBtn2Click();

private:
    void buildControls();
    void FormCreate();
    void showItems(QStringList items);

    QLineEdit* m_stopBox;
    QLineEdit* m_startBox;
    ServiceLister m_services;
    // Once services were shown, the list stays sorted for the life of the window.
    bool m_sorted = false;
};
