// Placeholder until the create, encrypt and decrypt commands land.
#include "Unit1.h"
#include <QCloseEvent>

void TVuvirOvuzM::Button1Click(TObject*) {}
void TVuvirOvuzM::Button2Click(TObject*) {}
void TVuvirOvuzM::Button3Click(TObject*) {}
void TVuvirOvuzM::closeEvent(QCloseEvent* event) { TForm::closeEvent(event); }
