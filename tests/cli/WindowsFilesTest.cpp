// What the Windows build does with the system's own means: share modes instead of
// advisory locks, devices by their reserved names, a DACL instead of mode 0600, and
// a staged output that the system removes however the process ends.
//
// Ctrl-C needs a console, which wine makes only of a terminal: that case is
// interrupt-removes-staged-output.sh. Wine neither enforces ACLs nor keeps the DACL
// it is given, so the two ACL cases are skipped under it.
#include "tests/cli/CliHarness.h"
#include <aclapi.h>
#include <filesystem>
#include <windows.h>

namespace {

std::wstring Wide(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

// A handle that this test program, another process than the tool, holds on a file.
class HeldByAnother {
public:
    HeldByAnother(const std::string& path, DWORD access, DWORD share)
        : handle_(::CreateFileW(Wide(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)) {
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << "error " << ::GetLastError();
    }
    ~HeldByAnother() { ::CloseHandle(handle_); }
    HeldByAnother(const HeldByAnother&) = delete;
    HeldByAnother& operator=(const HeldByAnother&) = delete;

private:
    HANDLE handle_;
};

// Wine keeps no security descriptor of its own for a file: it derives one from the
// Unix mode, which it sets from the DACL it is given (ours becomes 0640 there).
bool RunningUnderWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

bool IsTemporary(const std::string& name) {
    return name.find(".zandrel-tmp.") != std::string::npos;
}

} // namespace

// Readers share reading, so a run may read a key and an input that others read at
// the same time; a program writing either shares nothing with the run.
TEST_F(CliTest, KeyAndInputShareWithReadersButNotAWriter) {
    WriteKey("k", ExampleKey());
    Write("in", Bytes({80, 30, 40}));
    {
        HeldByAnother key(PathOf("k"), GENERIC_READ, FILE_SHARE_READ);
        HeldByAnother input(PathOf("in"), GENERIC_READ, FILE_SHARE_READ);
        const CliResult result = Run({"encrypt", "-k", "k", "-s", "6", "in", "out"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(Read("out"), "6 1 2 0 ");
    }
    for (const std::string held : {"k", "in"}) {
        SCOPED_TRACE(held);
        HeldByAnother writer(PathOf(held), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        const CliResult result = Run({"encrypt", "-k", "k", "--force", "-s", "6", "in", "out"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "zandrel-cli: " + held + ": is in use by another operation\n");
    }
    EXPECT_EQ(Read("out"), "6 1 2 0 ");
}

// Device names are devices in every folder and with any extension.
TEST_F(CliTest, DevicesAreRefusedAsInput) {
    WriteKey("k", ExampleKey());
    for (const std::string device : {"NUL", "CON", "nul.txt", "COM1"}) {
        SCOPED_TRACE(device);
        const CliResult result = Run({"encrypt", "-k", "k", device, "out"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "zandrel-cli: " + device +
                                  ": is a device, not a file (give a file, a pipe, or - for "
                                  "standard input)\n");
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"k"});
}

// Killed while it waits for the rest of its input, with its output staged, the tool
// leaves no file behind: the staged file was marked for deletion when it was made.
TEST_F(CliTest, AKillLeavesNoTemporaryFile) {
    WriteKey("k", ExampleKey());
    CliRun run({"encrypt", "-k", "k", "-s", "6", "-", "out"}, Bytes({80, 30, 40}));
    bool sawStagedOutput = false;
    run.whileRunning = [&](ProcessId pid) {
        // The tool stages its output before it reads its input, and standard input
        // stays open until this returns: wait for the staged file to show.
        while (!sawStagedOutput) {
            for (const std::string& name : Entries())
                sawStagedOutput = sawStagedOutput || IsTemporary(name);
            if (!sawStagedOutput)
                ::Sleep(10);
        }
        Kill(pid);
    };
    const CliResult result = Run(run);
    EXPECT_TRUE(sawStagedOutput);
    EXPECT_EQ(result.exitCode, 137);
    EXPECT_EQ(Entries(), std::vector<std::string>{"k"});
}

// The counterpart of mode 0600: one entry, for the user who made the key, and
// nothing inherited from the folder.
TEST_F(CliTest, KeygenGivesTheKeyAnOwnerOnlyAcl) {
    ASSERT_EQ(Run({"keygen", "钥匙.key"}).exitCode, 0);
    if (RunningUnderWine())
        GTEST_SKIP() << "wine reads back a DACL made from the Unix mode, not the one we set";
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(::GetNamedSecurityInfoW(Wide(PathOf("钥匙.key")).c_str(), SE_FILE_OBJECT,
                                      DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl, nullptr,
                                      &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    ASSERT_NE(acl, nullptr);
    ASSERT_EQ(acl->AceCount, 1);
    void* ace = nullptr;
    ASSERT_TRUE(::GetAce(acl, 0, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);

    HANDLE token = nullptr;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
    unsigned char buffer[256];
    DWORD size = 0;
    ASSERT_TRUE(::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size));
    ::CloseHandle(token);
    EXPECT_TRUE(::EqualSid(&allowed->SidStart, reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid));
    ::LocalFree(descriptor);
}

TEST_F(CliTest, AKeyWeMayNotReadIsRefused) {
    WriteKey("k", ExampleKey());
    Write("in", Bytes({80, 30, 40}));
    // An empty DACL grants nobody anything.
    ACL empty{};
    ASSERT_TRUE(::InitializeAcl(&empty, sizeof empty, ACL_REVISION));
    ASSERT_EQ(
        ::SetNamedSecurityInfoW(Wide(PathOf("k")).data(), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, &empty, nullptr),
        static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE probe = ::CreateFileW(Wide(PathOf("k")).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        ::CloseHandle(probe);
        GTEST_SKIP() << "this system (wine) stores ACLs but does not enforce them";
    }
    const CliResult result = Run({"encrypt", "-k", "k", "in", "out"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "zandrel-cli: k: Permission denied\n");
}
