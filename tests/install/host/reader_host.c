/* A host that links the installed reader engine and calls its C API. */
#include <bzreader.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    static unsigned char blank[64 * 64];
    BzrResult result;
    int notFound, invalid;
    memset(blank, 255, sizeof blank);
    notFound = BzrRead(blank, 64, 64, 64, 0, 0.0, &result);
    BzrFreeResult(&result);
    invalid = BzrRead(NULL, 64, 64, 0, 0, 0.0, &result);
    if (notFound != BzrNotFound || invalid != BzrInvalidArgument) {
        printf("unexpected results %d %d\n", notFound, invalid);
        return 1;
    }
    printf("reader host ok\n");
    return 0;
}
