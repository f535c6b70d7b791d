#include "input_list.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "bzdecode.h"
#include "file_names.h"

namespace bzcli {

namespace {

namespace fs = std::filesystem;

fs::path PathOf(const std::string& utf8) {
#ifdef _WIN32
    return fs::u8path(utf8);
#else
    return fs::path(utf8);
#endif
}

std::string Utf8Of(const fs::path& path) {
#ifdef _WIN32
    return path.u8string();
#else
    return path.string();
#endif
}

// The names in a list file, one per line; a carriage return before the
// line feed and empty lines are dropped.
bool ReadNames(FILE* file, std::vector<std::string>* names) {
    std::string line;
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        if (c != '\n') {
            line.push_back(static_cast<char>(c));
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) names->push_back(line);
        line.clear();
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) names->push_back(line);
    return !std::ferror(file);
}

// The pictures under folder, sorted by their whole path; an unreadable
// subfolder makes the whole folder fail, so nothing is left out quietly.
void AddFolder(const std::string& folder, std::vector<Input>* inputs) {
    std::vector<std::string> found;
    std::error_code error;
    fs::recursive_directory_iterator walk(PathOf(folder), error), end;
    for (; !error && walk != end; walk.increment(error)) {
        std::error_code ignored;
        if (walk->is_regular_file(ignored) && HasPictureEnding(Utf8Of(walk->path().filename())))
            found.push_back(Utf8Of(walk->path()));
    }
    if (error) {
        inputs->push_back(Input{folder, BzErrFileOpen, "cannot list the folder (" + error.message() + ")"});
        return;
    }
    std::sort(found.begin(), found.end());
    for (std::string& path : found) inputs->push_back(Input{path, 0, ""});
}

bool IsFolder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(PathOf(path), error);
}

}  // namespace

bool HasPictureEnding(const std::string& name) {
    static const char* const kEndings[] = {".bmp", ".dib", ".png",  ".jpg", ".jpeg", ".jpe", ".jfif",
                                           ".gif", ".tif", ".tiff", ".pbm", ".pgm",  ".ppm", ".pnm",
                                           ".webp"};
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* ending : kEndings) {
        const std::string e(ending);
        if (lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) return true;
    }
    return false;
}

bool ListInputs(const std::vector<std::string>& arguments, bool recursive, std::vector<Input>* inputs,
                std::string* error) {
    inputs->clear();
    bool stdinTaken = false;
    auto takeStdin = [&]() {
        if (stdinTaken) *error = "standard input ('-' or '@-') can be read only once";
        const bool first = !stdinTaken;
        stdinTaken = true;
        return first;
    };
    auto addName = [&](const std::string& name) {
        if (!IsFolder(name)) inputs->push_back(Input{name, 0, ""});
        else if (recursive) AddFolder(name, inputs);
        else inputs->push_back(Input{name, BzErrFileOpen, "is a folder: use -r to read the pictures in it"});
    };
    for (const std::string& argument : arguments) {
        if (argument == "-") {
            if (!takeStdin()) return false;
            inputs->push_back(Input{argument, 0, ""});
            continue;
        }
        if (argument.size() < 2 || argument[0] != '@') {
            addName(argument);
            continue;
        }
        const std::string listName = argument.substr(1);
        std::vector<std::string> names;
        bool read = false;
        if (listName == "-") {
            if (!takeStdin()) return false;
            read = ReadNames(stdin, &names);
        } else if (FILE* list = OpenFile(listName, "rb")) {
            read = ReadNames(list, &names);
            std::fclose(list);
        }
        if (!read) {
            inputs->push_back(Input{argument, BzErrFileOpen, "cannot read the file list " + listName});
            continue;
        }
        for (const std::string& name : names) {
            if (name == "-" && !takeStdin()) return false;
            addName(name);
        }
    }
    return true;
}

}  // namespace bzcli
