/*
 * A host linked against an import library (the MinGW libBzDecode.dll.a, or
 * BzDecode.lib as an MSVC host links it), calling the five functions.
 *
 *   linked_host picture.bmp expected-payload-file
 *
 * Exit status 0 when the picture decodes to the expected bytes and the
 * record follows its life cycle.
 */
#include <stdio.h>
#include <string.h>

#include "bzdecode.h"

static BzBarImage record;

int main(int argc, char **argv) {
    unsigned char expected[BZ_DATA_CAPACITY + 1];
    size_t expectedLength;
    FILE *file;
    int result;
    if (argc != 3) {
        fprintf(stderr, "usage: linked_host picture.bmp expected\n");
        return 2;
    }
    file = fopen(argv[2], "rb");
    if (file == NULL) return 2;
    expectedLength = fread(expected, 1, sizeof expected, file);
    fclose(file);

    BzPDF417Init(&record);
    result = BzLoadBmpfile(argv[1], &record);
    if (result != BzOk) {
        fprintf(stderr, "load: %d\n", result);
        return 1;
    }
    result = BzPDF417Decode(&record);
    if (result != BzOk || (size_t)record.dataLength != expectedLength ||
        memcmp(record.data, expected, expectedLength) != 0 || record.data[expectedLength] != 0) {
        fprintf(stderr, "decode: %d, %ld bytes\n", result, (long)record.dataLength);
        return 1;
    }
    if (BzShowBarImage(&record, NULL, 0, 0, 1.0f) != BzErrNoDC) return 1;
    BzPDF417MemoryFree(&record);
    if (record.image != NULL || record.width != 0 || record.dataLength != 0) return 1;
    if (BzPDF417Decode(&record) != BzErrNoImage) return 1;
    printf("decoded %ld bytes\n", (long)expectedLength);
    return 0;
}
