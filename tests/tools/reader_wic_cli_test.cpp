// The Windows reader as a program: started through CreateProcessW with
// UTF-16 arguments naming files outside the ANSI code page, it decodes
// them and prints their names as UTF-8. Built when the test build knows
// the reader's path (BZDECODE_READER_PATH) and the source tree's.
#if defined(_WIN32) && defined(BZDECODE_READER_PATH) && defined(BZDECODE_SOURCE_DIR)

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "file_names.h"
#include "reader_wic_windows_files.h"

namespace {

// One argument quoted so that the program's CommandLineToArgvW gives it
// back unchanged: backslashes double only before a quote.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

struct ReaderRun {
    DWORD status = 0xFFFFFFFF;
    std::string out;
};

// Starts the reader with the arguments, collects standard output (standard
// error goes to a file in dir) and waits for it to end.
ReaderRun RunReader(const wintest::ScratchDirectory& dir, const std::vector<std::wstring>& arguments) {
    ReaderRun run;
    std::wstring program;
    EXPECT_TRUE(bzcli::WideFromUtf8(BZDECODE_READER_PATH, &program));
    std::wstring commandLine = Quoted(program);
    for (const std::wstring& argument : arguments) commandLine += L" " + Quoted(argument);

    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    const HANDLE errors = CreateFileW(dir.WideFile(L"stderr.txt").c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = errors;
    PROCESS_INFORMATION process = {};
    std::vector<wchar_t> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back(L'\0');
    const BOOL started = CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (errors != INVALID_HANDLE_VALUE) CloseHandle(errors);
    if (!started) {
        ADD_FAILURE() << "cannot start " << BZDECODE_READER_PATH << " (error " << GetLastError() << ")";
        CloseHandle(readEnd);
        return run;
    }
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) run.out.append(buffer, got);
    CloseHandle(readEnd);
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &run.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}

std::wstring SampleFile(const char* name) {
    std::wstring wide;
    EXPECT_TRUE(bzcli::WideFromUtf8(std::string(BZDECODE_SOURCE_DIR) + "/samples/" + name, &wide));
    return wide;
}

TEST(ReaderWicCli, DecodesSamplesUnderNonAsciiNamesAndPrintsThemAsUtf8) {
    wintest::ScratchDirectory dir;
    const std::string bmp = wintest::ReadBytes(SampleFile("text.bmp"));
    const std::string payload = wintest::ReadBytes(SampleFile("text.expected"));
    ASSERT_FALSE(bmp.empty());
    ASSERT_FALSE(payload.empty());
    const std::wstring bmpName = L"Gr\u00FC\u00DFe_\u03C0.bmp";
    ASSERT_TRUE(wintest::WriteBytes(dir.WideFile(bmpName), bmp));

    // Raw output: the payload's bytes, then the line feed that ends each
    // record.
    ReaderRun run = RunReader(dir, {dir.WideFile(bmpName)});
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(run.out, payload + "\n");

    // Each hex line starts with the file's UTF-8 name.
    const std::wstring copyName = L"\u041A\u043E\u043F\u0438\u044F.bmp";
    ASSERT_TRUE(wintest::WriteBytes(dir.WideFile(copyName), bmp));
    run = RunReader(dir, {L"--hex", dir.WideFile(bmpName), dir.WideFile(copyName)});
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(run.out, dir.File(bmpName) + ": 1 BzOk " + Hex(payload) + "\n" + dir.File(copyName) +
                           ": 1 BzOk " + Hex(payload) + "\n");
}

TEST(ReaderWicCli, ShowWritesTheBmpUnderANonAsciiName) {
    wintest::ScratchDirectory dir;
    const std::wstring output = L"\u03C0_painted.bmp";
    const ReaderRun run = RunReader(dir, {L"--show", dir.WideFile(output), L"--scale", L"2",
                                    SampleFile("numeric.bmp")});
    EXPECT_EQ(run.status, 0u) << wintest::ReadBytes(dir.WideFile(L"stderr.txt"));
    const std::string painted = wintest::ReadBytes(dir.WideFile(output));
    ASSERT_GT(painted.size(), 54u);
    EXPECT_EQ(painted.substr(0, 2), "BM");
    // 372 x 102 painted at twice its size.
    EXPECT_EQ(static_cast<uint8_t>(painted[18]) | static_cast<uint8_t>(painted[19]) << 8, 744);
    EXPECT_EQ(static_cast<uint8_t>(painted[22]) | static_cast<uint8_t>(painted[23]) << 8, 204);
}

}  // namespace

#endif
