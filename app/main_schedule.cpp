// Schedule handlers of the main window: the grid, the countdown, the run and the list
// editing commands.
#include "main.h"

void TAppForm::SetUpListDelimiter() {}
void TAppForm::SetUpGrid() {}
void TAppForm::LoadList() {}
void TAppForm::LoadSettings() {}
void TAppForm::StartCountdown() {}
void TAppForm::SKeyDown(int) {}
void TAppForm::BitBtn1Click() {}
void TAppForm::SpinEdit1Change() {}
void TAppForm::SpinEdit2Change() {}
void TAppForm::Timer1Timer() {}
void TAppForm::BitBtn3Click() {}
void TAppForm::BitBtn5Click() {}
void TAppForm::Delete1Click() {}
void TAppForm::ShowinExplorer1Click() {}
void TAppForm::ResettoDefaults1Click() {}
