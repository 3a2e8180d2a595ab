// The picker behind "Select..." beside "Stop Process:".
#include "main.h"

void TAppForm::BitBtn2Click() {}
