#pragma once

// Maps the layout's font names ("宋体", "楷体_GB2312") to installed Song and Kai
// style fonts with Chinese glyphs through Qt's font substitution.
void InstallFontSubstitutions();
