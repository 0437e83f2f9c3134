// The access list a new key is created with on Windows. Wine keeps no access lists
// of files: it turns the list into the Unix mode bits (tests/wine/run.sh checks those
// of the window's key) and reports a made-up list back. So the list is checked here
// as the system layer hands it to CreateFileW and SetSecurityInfo.
#include "system/win32/PrivateAccess.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <windows.h>

namespace {

std::vector<unsigned char> CurrentUser() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    const bool got = ::GetTokenInformation(token, TokenUser, user.data(), size, &size);
    ::CloseHandle(token);
    return got ? user : std::vector<unsigned char>{};
}

// A key's mode, 0600: one entry, the current user's, and nothing inherited from the
// folder.
TEST(KeyAccess, IsTheCurrentUsersAloneAndInheritsNothing) {
    const std::unique_ptr<zsys::win32::PrivateAccess> access =
        zsys::win32::PrivateAccess::For(0600);
    ASSERT_NE(access, nullptr);
    PSECURITY_DESCRIPTOR descriptor = access->Attributes()->lpSecurityDescriptor;
    ASSERT_NE(descriptor, nullptr);

    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "the folder's entries would be inherited";
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted));
    ASSERT_TRUE(present && acl) << "no access list: everyone would have access";
    ASSERT_EQ(acl->AceCount, 1);
    void* entry = nullptr;
    ASSERT_TRUE(::GetAce(acl, 0, &entry));
    const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(allowed->Mask & FILE_GENERIC_READ, DWORD{FILE_GENERIC_READ});
    EXPECT_EQ(allowed->Mask & FILE_GENERIC_WRITE, DWORD{FILE_GENERIC_WRITE});

    std::vector<unsigned char> user = CurrentUser();
    ASSERT_FALSE(user.empty());
    EXPECT_TRUE(::EqualSid(const_cast<DWORD*>(&allowed->SidStart),
                           reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid))
        << "the entry is not the current user's";
}

// A mode that lets the group or others in has no private form: the file takes the
// folder's list, as every other output does.
TEST(KeyAccess, ModesOpenToOthersKeepTheFoldersList) {
    EXPECT_EQ(zsys::win32::PrivateAccess::For(0644), nullptr);
    EXPECT_EQ(zsys::win32::PrivateAccess::For(0660), nullptr);
}

} // namespace
