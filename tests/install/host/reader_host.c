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
    BzrSymbol *symbols = NULL;
    size_t symbolCount = 1;
    int notFound, invalid, noMacro, merged, none;
    memset(blank, 255, sizeof blank);
    notFound = BzrRead(blank, 64, 64, 64, 0, 0.0, &result);
    BzrFreeResult(&result);
    invalid = BzrRead(NULL, 64, 64, 0, 0, 0.0, &result);
    noMacro = BzrReadMacro(blank, 64, 64, 64, 0, 0.0, &result, &macro);
    merged = BzrMergeSequence(&result, &macro, 1, &files, &fileCount);
    BzrFreeMergedFiles(files, fileCount);
    none = BzrReadAll(blank, 64, 64, 64, NULL, &symbols, &symbolCount);
    BzrFreeSymbols(symbols, symbolCount);
    BzrFreeMacro(&macro);
    BzrFreeResult(&result);
    if (notFound != BzrNotFound || invalid != BzrInvalidArgument || noMacro != BzrNotFound ||
        macro.present != 0 || merged != BzrOk || files != NULL || fileCount != 0 || none != BzrNotFound ||
        symbols != NULL || symbolCount != 0) {
        printf("unexpected results %d %d %d %d %d\n", notFound, invalid, noMacro, merged, none);
        return 1;
    }
    printf("reader host ok\n");
    return 0;
}
