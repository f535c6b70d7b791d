/*
 * A host built as an MSVC program is: compiled for the MSVC ABI (clang's
 * *-windows-msvc targets) and linked by an MSVC-compatible linker (lld-link,
 * with /SAFESEH on x86 as Visual Studio's projects set it) against
 * BzDecode.lib. It uses no C runtime, only KERNEL32, so no MSVC libraries
 * are needed to build it.
 *
 *   msvc_abi_host.exe          (BZ_SAMPLE and BZ_EXPECTED name the files)
 *
 * Exit status 0 when the sample decodes to the expected bytes.
 */
#include "bzdecode.h"

typedef void *Handle;
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);
__declspec(dllimport) Handle __stdcall CreateFileA(const char *name, unsigned long access,
                                                   unsigned long share, void *security,
                                                   unsigned long disposition,
                                                   unsigned long flags, Handle templateFile);
__declspec(dllimport) int __stdcall ReadFile(Handle file, void *buffer, unsigned long size,
                                             unsigned long *read, void *overlapped);
__declspec(dllimport) int __stdcall CloseHandle(Handle file);

/* Without a C runtime the marker that floating point is used must be ours. */
int _fltused = 0;

static BzBarImage record;
static unsigned char expected[BZ_DATA_CAPACITY + 1];

static unsigned long ReadExpected(void) {
    const unsigned long kGenericRead = 0x80000000ul;
    const unsigned long kOpenExisting = 3;
    unsigned long got = 0;
    Handle file = CreateFileA(BZ_EXPECTED, kGenericRead, 1, 0, kOpenExisting, 0, 0);
    if (file == (Handle)-1) return 0;
    if (!ReadFile(file, expected, sizeof expected, &got, 0)) got = 0;
    CloseHandle(file);
    return got;
}

void __cdecl mainCRTStartup(void) {
    unsigned int status = 1;
    const unsigned long length = ReadExpected();
    BzPDF417Init(&record);
    if (length > 0 && BzLoadBmpfile(BZ_SAMPLE, &record) == BzOk &&
        BzPDF417Decode(&record) == BzOk && (unsigned long)record.dataLength == length) {
        unsigned long i;
        status = 0;
        for (i = 0; i < length; ++i)
            if (record.data[i] != expected[i]) status = 1;
    }
    if (BzShowBarImage(&record, 0, 0, 0, 1.0f) != BzErrNoDC) status = 1;
    BzPDF417MemoryFree(&record);
    if (record.image != 0 || record.dataLength != 0) status = 1;
    ExitProcess(status);
}
