/*
 * A host that finds the library at run time, as many Windows programs do:
 * BzDecode.dll loaded by name, the five functions resolved by ordinal (and
 * checked against their names). Elsewhere it opens the shared library given
 * by --library with dlopen and resolves the names.
 *
 *   ordinal_host [--library PATH] [--check] picture.bmp...
 *
 * Prints one line per picture: its file name, the loader's and the
 * decoder's result codes and the payload in hex, so that the output of
 * two builds can be compared byte for byte. --check also compares each
 * payload with the .expected file beside the picture; the exit status is
 * 0 when every picture loaded, decoded and (with --check) matched.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bzdecode.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <dlfcn.h>
#endif

typedef int(BZ_CALL *LoadFn)(const char *, BzBarImage *);
typedef int(BZ_CALL *DecodeFn)(BzBarImage *);
typedef void(BZ_CALL *RecordFn)(BzBarImage *);
typedef int(BZ_CALL *ShowFn)(BzBarImage *, void *, int32_t, int32_t, float);

struct Library {
    LoadFn load;
    DecodeFn decode;
    RecordFn init;
    RecordFn memoryFree;
    ShowFn show;
};

static const char *const kNames[5] = {"BzLoadBmpfile", "BzPDF417Decode", "BzPDF417Init",
                                      "BzPDF417MemoryFree", "BzShowBarImage"};

/* Function pointers of different types are converted through the platform's
   own generic type; both platforms guarantee the round trip. */
static int OpenLibrary(const char *path, struct Library *library) {
    void *found[5];
    int i;
#if defined(_WIN32)
    HMODULE module = LoadLibraryA(path != NULL ? path : "BzDecode.dll");
    if (module == NULL) {
        fprintf(stderr, "cannot load %s\n", path != NULL ? path : "BzDecode.dll");
        return 0;
    }
    for (i = 0; i < 5; ++i) {
        FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(i + 1));
        FARPROC byName = GetProcAddress(module, kNames[i]);
        if (byOrdinal == NULL || byOrdinal != byName) {
            fprintf(stderr, "ordinal %d is not %s\n", i + 1, kNames[i]);
            return 0;
        }
        memcpy(&found[i], &byOrdinal, sizeof found[i]);
    }
#else
    void *handle = dlopen(path != NULL ? path : "libbzdecode.so.1", RTLD_NOW | RTLD_LOCAL);
    if (handle == NULL) {
        fprintf(stderr, "cannot load: %s\n", dlerror());
        return 0;
    }
    for (i = 0; i < 5; ++i) {
        found[i] = dlsym(handle, kNames[i]);
        if (found[i] == NULL) {
            fprintf(stderr, "no %s\n", kNames[i]);
            return 0;
        }
    }
#endif
    memcpy(&library->load, &found[0], sizeof library->load);
    memcpy(&library->decode, &found[1], sizeof library->decode);
    memcpy(&library->init, &found[2], sizeof library->init);
    memcpy(&library->memoryFree, &found[3], sizeof library->memoryFree);
    memcpy(&library->show, &found[4], sizeof library->show);
    return 1;
}

static const char *BaseName(const char *path) {
    const char *base = path;
    const char *p;
    for (p = path; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    return base;
}

/* 1 when the file beside picture (".bmp" replaced by ".expected") holds
   exactly length bytes equal to payload. */
static int MatchesExpected(const char *picture, const unsigned char *payload, long length) {
    char path[4096];
    size_t stem = strlen(picture);
    FILE *file;
    unsigned char buffer[BZ_DATA_CAPACITY + 1];
    size_t got;
    if (stem >= 4 && strcmp(picture + stem - 4, ".bmp") == 0) stem -= 4;
    if (stem + sizeof ".expected" > sizeof path) return 0;
    memcpy(path, picture, stem);
    memcpy(path + stem, ".expected", sizeof ".expected");
    file = fopen(path, "rb");
    if (file == NULL) return 0;
    got = fread(buffer, 1, sizeof buffer, file);
    fclose(file);
    return (long)got == length && memcmp(buffer, payload, got) == 0;
}

int main(int argc, char **argv) {
    struct Library library;
    const char *libraryPath = NULL;
    int check = 0;
    int status = 0;
    int i = 1;
    static BzBarImage record; /* 3 KB: kept off the stack */

#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY); /* the same bytes as elsewhere: no CR */
#endif

    for (; i < argc && strncmp(argv[i], "--", 2) == 0; ++i) {
        if (strcmp(argv[i], "--check") == 0) {
            check = 1;
        } else if (strcmp(argv[i], "--library") == 0 && i + 1 < argc) {
            libraryPath = argv[++i];
        } else {
            fprintf(stderr, "usage: ordinal_host [--library PATH] [--check] picture.bmp...\n");
            return 2;
        }
    }
    if (i == argc || !OpenLibrary(libraryPath, &library)) return 2;

    for (; i < argc; ++i) {
        int loaded;
        int decoded = -1;
        long length = 0;
        long k;
        library.init(&record);
        loaded = library.load(argv[i], &record);
        if (loaded == BzOk) decoded = library.decode(&record);
        if (decoded == BzOk) length = record.dataLength;
        printf("%s\t%d\t%d\t", BaseName(argv[i]), loaded, decoded);
        for (k = 0; k < length; ++k) printf("%02x", record.data[k]);
        printf("\n");
        if (decoded != BzOk) status = 1;
        if (check && decoded == BzOk && !MatchesExpected(argv[i], record.data, length)) {
            fprintf(stderr, "%s: payload differs from its .expected file\n", argv[i]);
            status = 1;
        }
        library.memoryFree(&record);
    }
    /* The display's first check needs no device context. */
    if (library.show(NULL, NULL, 0, 0, 1.0f) != BzErrNoImage) status = 1;
    return status;
}
