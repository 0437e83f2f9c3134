#pragma once
#include <QString>

// Full file name of the running program: the real executable, after links.
QString RealExecutablePath();
