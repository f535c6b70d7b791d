// Turns the FILE arguments into the list of pictures to read: "-" is
// standard input, "@LIST" a file of names (one per line; "@-" reads the
// names from standard input), and with -r a folder gives the pictures in
// it and in its subfolders, sorted by name.
#ifndef BZDECODE_TOOLS_CLI_INPUT_LIST_H
#define BZDECODE_TOOLS_CLI_INPUT_LIST_H

#include <string>
#include <vector>

namespace bzcli {

// One picture to read, or an argument that yields none: failure is then a
// code of the library's table and detail says why (a file list or a
// folder that cannot be read).
struct Input {
    std::string path;
    int failure = 0;  // 0: read path
    std::string detail;
};

// True for names whose ending marks a picture a folder walk takes (.bmp,
// .png, .jpg, .gif, .tif, .webp, .pgm and the like, in any case).
bool HasPictureEnding(const std::string& name);

// Fills *inputs in argument order. Without recursive a folder stays one
// input, a failure (BzErrFileOpen) that says to use -r. Returns false with *error for a
// usage error: standard input named more than once.
bool ListInputs(const std::vector<std::string>& arguments, bool recursive, std::vector<Input>* inputs,
                std::string* error);

}  // namespace bzcli

#endif
