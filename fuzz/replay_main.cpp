// Runs a fuzz target's entry without libFuzzer, on the empty input (which
// libFuzzer always tries first) and then on every file named and every file
// in the folders named, in name order; a folder that does not exist holds
// none. Each input is handed over in a buffer of exactly its size, so that
// a sanitizer build sees any read past it. A broken invariant aborts, as
// under the fuzzer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool Run(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() == 0 ? 1 : bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);  // the input's name comes before any report about it
    LLVMFuzzerTestOneInput(exact.get(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        if (fs::is_directory(argv[i], error)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(argv[i]))
                if (entry.is_regular_file()) inputs.push_back(entry.path().string());
        } else if (fs::exists(argv[i], error)) {
            inputs.push_back(argv[i]);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    const uint8_t none = 0;
    LLVMFuzzerTestOneInput(&none, 0);
    for (const std::string& path : inputs) {
        if (!Run(path)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("the empty input and %zu files end cleanly\n", inputs.size());
    return 0;
}
