// Starting the tool on Windows: CreateProcessW with inherited handles for its
// standard streams, and a command line quoted the way the C runtime and
// CommandLineToArgvW take it apart again.
#include "tests/cli/CliHarness.h"
#include <filesystem>
#include <windows.h>

namespace {

std::wstring Wide(const std::string& utf8) {
    const std::u8string text(utf8.begin(), utf8.end());
    return std::filesystem::path(text).wstring();
}

// Backslashes are literal except before a quote, where they are halved.
std::wstring Quoted(const std::wstring& argument) {
    // An empty argument must be quoted as well, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and one more escapes the quote itself: one
        // backslash and a quote become three backslashes and a quote. Before any other character
        // the held-back backslashes go out unchanged.
        if (c == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote comes next, so trailing backslashes are doubled; a single one would
    // otherwise escape it and run this argument into the next.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// zandrel-cli.exe lies beside the test program.
std::wstring ToolPath() {
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return (std::filesystem::path(std::wstring(self, length)).parent_path() / L"zandrel-cli.exe")
        .wstring();
}

HANDLE Inheritable(const std::wstring& path, DWORD access, DWORD disposition, bool append) {
    // The TRUE makes the handle inheritable; without it the tool could not use the stream.
    SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
    // With access 0 and append set, the handle has the right to append but not to write elsewhere,
    // so output lands at the file's end. The sharing flags let others read, rename or delete the
    // file while it is open.
    HANDLE handle = ::CreateFileW(path.c_str(), access | (append ? FILE_APPEND_DATA : 0),
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &security,
                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE) << "cannot open a stream for the tool";
    return handle;
}

void WriteAllTo(HANDLE pipe, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD put = 0;
        if (!::WriteFile(pipe, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &put,
                         nullptr) ||
            put == 0)
            return; // the tool stopped reading; its exit status tells the rest
        done += put;
    }
}

} // namespace

CliResult CliTest::Launch(const CliRun& run, const std::string& outPath,
                          const std::string& errPath) {
    EXPECT_FALSE(run.standardErrorOnTerminal) << "no console to capture on Windows";
    const std::wstring tool = ToolPath();
    std::wstring commandLine = Quoted(tool);
    for (const std::string& argument : run.args)
        commandLine += L" " + Quoted(Wide(argument));

    HANDLE inRead = nullptr, inWrite = nullptr;
    if (run.standardInput) {
        // Both ends are created inheritable, and the flag is then taken off the write end. If the
        // tool inherited that end, its input would not end when the test closes its own.
        SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
        EXPECT_TRUE(::CreatePipe(&inRead, &inWrite, &security, 0));
        ::SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    } else {
        inRead = Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING, false);
    }
    HANDLE out = nullptr;
    if (!run.standardOutputClosed) {
        const bool append = !run.standardOutputFile.empty();
        out = Inheritable(Wide(outPath), append ? 0 : GENERIC_WRITE,
                          append ? OPEN_EXISTING : CREATE_ALWAYS, append);
    }
    HANDLE err = Inheritable(Wide(errPath), GENERIC_WRITE, CREATE_ALWAYS, false);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = out; // none at all for a closed standard output
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const std::wstring folder = Wide(PathOf(""));
    // CreateProcessW may modify the command line, so it gets the string's own writable buffer.
    // TRUE passes on the inheritable handles.
    const BOOL started = ::CreateProcessW(tool.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                          0, nullptr, folder.c_str(), &startup, &process);
    EXPECT_TRUE(started) << "cannot start the tool, error " << ::GetLastError();
    ::CloseHandle(inRead);
    // The tool has its own copies by now. With inRead closed here, a write to a tool that has
    // ended fails instead of waiting for a reader.
    if (out != nullptr)
        ::CloseHandle(out);
    ::CloseHandle(err);
    CliResult result;
    // The result keeps its exit code of -1, which tells a failed start from a tool that ran.
    if (!started) {
        if (inWrite != nullptr)
            ::CloseHandle(inWrite);
        return result;
    }
    if (run.standardInput)
        WriteAllTo(inWrite, *run.standardInput);
    if (run.whileRunning)
        run.whileRunning(static_cast<ProcessId>(process.dwProcessId));
    // This ends the tool's input, and it comes after whileRunning so that the tool is still
    // waiting during the callback.
    if (inWrite != nullptr)
        ::CloseHandle(inWrite);

    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    // A process ended by an exception has a code above the range of int: 0xC0000005 comes out as
    // -1073741819. The signal field stays 0 on Windows.
    result.exitCode = static_cast<int>(code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return result;
}

void CliTest::Kill(ProcessId pid) {
    // SYNCHRONIZE is needed for the wait below. TerminateProcess only starts the ending, so
    // without the wait the process could still hold its files open when this returns.
    HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(::TerminateProcess(process, 137));
    ::WaitForSingleObject(process, INFINITE);
    ::CloseHandle(process);
}
