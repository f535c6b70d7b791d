// ConvertToUtf8 through iconv (glibc's, or the libiconv that CMake finds),
// everywhere but Windows.
#if !defined(_WIN32)

#include "charset_convert.h"

#include <cerrno>
#include <iconv.h>

namespace bzcli {

namespace {

// The converter, closed however the conversion ends.
struct Converter {
    iconv_t handle;
    explicit Converter(const char* from) : handle(iconv_open("UTF-8", from)) {}
    ~Converter() {
        if (handle != reinterpret_cast<iconv_t>(-1)) iconv_close(handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
};

}  // namespace

bool ConvertToUtf8(const Charset& set, const unsigned char* bytes, size_t length, std::string* utf8) {
    if (set.iconvName == nullptr || set.iconvName[0] == '\0') return false;
    if (length == 0) return true;
    Converter converter(set.iconvName);
    if (converter.handle == reinterpret_cast<iconv_t>(-1)) return false;
    // iconv takes a non-const input pointer but never writes through it.
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
    size_t inLeft = length;
    std::string out(4 * length + 16, '\0');
    size_t done = 0;
    while (true) {
        char* next = &out[done];
        size_t outLeft = out.size() - done;
        const size_t rc = iconv(converter.handle, &in, &inLeft, &next, &outLeft);
        done = out.size() - outLeft;
        // A count above 0 is of characters put in as something else: none
        // should be into UTF-8, and none is taken.
        if (rc != static_cast<size_t>(-1)) {
            if (rc > 0) return false;
            break;  // every set here is stateless: nothing is left to flush
        }
        if (errno != E2BIG) return false;  // EILSEQ: not in the set; EINVAL: cut off at the end
        out.resize(2 * out.size());
    }
    utf8->append(out, 0, done);
    return true;
}

}  // namespace bzcli

#endif
