#pragma once
#include "platform/MessageBox.h"

// The one way every box of the program is shown: to the test handler when one is
// installed, else as a real box whose ownership follows the request's kind. Returns
// the button pressed (IDOK, IDCANCEL).
int ShowMessageBox(const MessageBoxRequest& request);

// The text as the box shows it: a lone carriage return breaks the line as a line
// feed does, and a carriage return before a line feed adds no second break.
QString MessageBoxDisplayText(const QString& text);
