#pragma once
#include <string>

namespace zsys::win32 {

// Paths and messages travel inside the program as UTF-8; the system speaks UTF-16.
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);
std::string Narrow(const wchar_t* text, std::size_t length);

} // namespace zsys::win32
