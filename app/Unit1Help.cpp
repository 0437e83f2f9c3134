// Placeholder until the help menu's commands land.
#include "Unit1.h"

void TVuvirOvuzM::N2Click(TObject*) {}
void TVuvirOvuzM::N4Click(TObject*) {}
void TVuvirOvuzM::N9Click(TObject*) {}
void TVuvirOvuzM::N1Click(TObject*) {}
void TVuvirOvuzM::N3Click(TObject*) {}
void TVuvirOvuzM::N5Click(TObject*) {}
void TVuvirOvuzM::N6Click(TObject*) {}
void TVuvirOvuzM::N12Click(TObject*) {}
void TVuvirOvuzM::N14Click(TObject*) {}
void TVuvirOvuzM::N15Click(TObject*) {}
