/* A host that links the installed library and calls it from C. */
#include <bzdecode.h>
#include <stdio.h>

int main(void) {
    BzBarImage record;
    BzPDF417Init(&record);
    int decode = BzPDF417Decode(&record);
    int load = BzLoadBmpfile("/nonexistent/picture.bmp", &record);
    BzPDF417MemoryFree(&record);
    if (decode != BzErrNoImage || load != BzErrFileOpen) {
        printf("unexpected results %d %d\n", decode, load);
        return 1;
    }
    printf("host ok\n");
    return 0;
}
