/* A host that links the installed reader engine and calls its C API. */
#include <bzreader.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    static unsigned char blank[64 * 64];
    BzrResult result;
    BzrMacro macro;
    BzrMergedFile *files = NULL;
    size_t fileCount = 1;
    int notFound, invalid, noMacro, merged;
    memset(blank, 255, sizeof blank);
    notFound = BzrRead(blank, 64, 64, 64, 0, 0.0, &result);
    BzrFreeResult(&result);
    invalid = BzrRead(NULL, 64, 64, 0, 0, 0.0, &result);
    noMacro = BzrReadMacro(blank, 64, 64, 64, 0, 0.0, &result, &macro);
    merged = BzrMergeSequence(&result, &macro, 1, &files, &fileCount);
    BzrFreeMergedFiles(files, fileCount);
    BzrFreeMacro(&macro);
    BzrFreeResult(&result);
    if (notFound != BzrNotFound || invalid != BzrInvalidArgument || noMacro != BzrNotFound ||
        macro.present != 0 || merged != BzrOk || files != NULL || fileCount != 0) {
        printf("unexpected results %d %d %d %d\n", notFound, invalid, noMacro, merged);
        return 1;
    }
    printf("reader host ok\n");
    return 0;
}
