#pragma once

// Maps the layout's font names ("宋体", "楷体_GB2312") to installed Song and Kai
// style fonts with Chinese glyphs through Qt's font substitution.
void InstallFontSubstitutions();

// Gives everything that does not set a font of its own (message boxes, file
// dialogs, context menus) a Simplified Chinese sans-serif face at Qt's usual size
// (Microsoft YaHei on Windows, Noto Sans CJK SC on Linux),
// so Chinese text there is not pieced together from fallback fonts.
void InstallUserInterfaceFont();
