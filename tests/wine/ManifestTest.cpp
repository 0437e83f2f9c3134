// What the window's manifest gives a program under it, as far as wine reads it.
#include <gtest/gtest.h>
#include <windows.h>

// Byte strings that reach the system other than through the file layer (Qt's own,
// a library's) are UTF-8 too, whatever the system's code page.
TEST(Manifest, MakesUtf8TheCodePageOfTheProcess) {
    EXPECT_EQ(::GetACP(), UINT{CP_UTF8});
}
