// SegmentSymbol: counts rows and codeword columns from two projections of
// the levelled picture and derives the module width and the row height.
#include "sampling/segmentation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/memory.h"
#include "core/symbol_facts.h"
#include "sampling/peak_search.h"
#include "sampling/profile_samples.h"
#include "sampling/projections.h"

namespace bz {

namespace {

// No legal symbol is larger; the refusal also keeps the position arrays,
// the pattern matrix and the codeword sequence within their capacities.
bool IsLegalGrid(int32_t rows, int32_t columns) {
    if (rows > kMaxSymbolRows || columns > kMaxSymbolColumns) return false;
    return static_cast<int64_t>(rows) * (columns - 4) <= kMaxSequenceLength;
}

// Samples made at a time past a window's first pass.
constexpr int64_t kSampleStep = 4096;

// The samples worth keeping of a profile of n samples whose window is
// [lo - 3, hi + 3): every sample a count can read, from the window's start
// to the profile's end (a run may go on past the window), but of those
// past the window only the back part's four steps (a run that goes on
// further than that, rare, has its samples made again on the next pass).
int64_t SamplesWorthKeeping(int64_t lo, int64_t hi, int64_t n) {
    const int64_t start = std::max<int64_t>(lo - 3, 0);
    const int64_t end = std::min(hi + 3, n);
    const int64_t reach = std::min(n - start, std::max<int64_t>(end - start, 0) + 4 * kSampleStep);
    return std::max<int64_t>(reach, 1);
}

template <typename T>
void MakeRowSamples(const void* picture, int64_t from, int64_t to, T* out) {
    RowProfileRange(*static_cast<const GreyView*>(picture), from, to, out);
}

template <typename T>
void MakeColumnSamples(const void* picture, int64_t from, int64_t to, T* out) {
    ColumnProfileRange(*static_cast<const GreyView*>(picture), from, to, out);
}

// What the two profiles may hold at once: half the picture (the picture's
// copy and they are all a decode holds then) and this much more, so that a
// picture 8 rows high keeps its column profile's window whole.
constexpr std::size_t kProfileExtraBytes = std::size_t{4} << 20;

// One profile's share of the scratch: how many samples of T it keeps.
struct ProfileShare {
    int64_t worth;     // samples worth keeping
    int64_t capacity;  // samples kept
    std::size_t bytes;
};

// The counts from the two profiles, with samples of RowT and ColumnT in
// the block (the row samples first, both 8-byte aligned).
template <typename RowT, typename ColumnT>
void CountRowsAndColumns(const GreyView& picture, Borders borders, const ProfileShare& rows,
                         const ProfileShare& columns, unsigned char* block,
                         SymbolLayout* layout) {
    ProfileSamples<RowT> rowProfile(MakeRowSamples<RowT>, &picture, picture.height,
                                    reinterpret_cast<RowT*>(block), rows.capacity, kSampleStep);
    ProfileSamples<ColumnT> columnProfile(MakeColumnSamples<ColumnT>, &picture, picture.width,
                                          reinterpret_cast<ColumnT*>(block + rows.bytes),
                                          columns.capacity, kSampleStep);
    layout->rows = CountRows(rowProfile, borders.top, borders.bottom);
    layout->columns = CountColumns(columnProfile, borders.left, borders.right);
}

std::size_t Rounded(std::size_t bytes) { return (bytes + 7) / 8 * 8; }

}  // namespace

Status SegmentSymbol(GreyView picture, Borders borders, SymbolLayout* layout) {
    const double pixels = static_cast<double>(std::max(picture.width, 0)) *
                          static_cast<double>(std::max(picture.height, 0));
    const std::size_t half = static_cast<std::size_t>(pixels / 2.0);
    return SegmentSymbolWithin(picture, borders, layout, half + kProfileExtraBytes);
}

Status SegmentSymbolWithin(GreyView picture, Borders borders, SymbolLayout* layout,
                           std::size_t storageBytes) {
    const uint8_t* image = picture.data;
    const int32_t width = picture.width;
    const int32_t height = picture.height;
    const int32_t left = borders.left;
    const int32_t top = borders.top;
    const int32_t right = borders.right;
    const int32_t bottom = borders.bottom;
    if (image == nullptr || layout == nullptr || width <= 0 || height <= 0) return Status::Failed;

    // The profiles' samples are made only where the counts read them: the
    // row profile from the window the top and bottom borders give, the
    // column profile from the left and right borders'. A profile along a
    // picture's long side has samples that fit 32 bits (its lines are the
    // short side), and is kept in them. The smaller profile keeps what is
    // worth keeping, then the other what is left of storageBytes; a
    // profile that does not fit makes its samples again pass by pass in a
    // block of what it got (a thin picture's lines are short, so that costs
    // little). One scratch block holds both; without it no count can be
    // made: Failed, with the layout untouched.
    const bool rowsIn32 = RowSamplesFit<int32_t>(picture);
    const bool columnsIn32 = ColumnSamplesFit<int32_t>(picture);
    ProfileShare rows{SamplesWorthKeeping(top, bottom, height), 0, 0};
    ProfileShare columns{SamplesWorthKeeping(left, right, width), 0, 0};
    const std::size_t rowSize = rowsIn32 ? sizeof(int32_t) : sizeof(int64_t);
    const std::size_t columnSize = columnsIn32 ? sizeof(int32_t) : sizeof(int64_t);
    const auto share = [](ProfileShare* p, std::size_t size, std::size_t left) {
        // At most SIZE_MAX / 4: within 64 bits.
        const int64_t fits = static_cast<int64_t>(left / size);
        p->capacity = std::max<int64_t>(1, std::min(p->worth, fits));
        p->bytes = Rounded(static_cast<std::size_t>(p->capacity) * size);
    };
    const std::size_t rowWorth = static_cast<std::size_t>(rows.worth) * rowSize;
    const std::size_t columnWorth = static_cast<std::size_t>(columns.worth) * columnSize;
    if (rowWorth <= columnWorth) {
        share(&rows, rowSize, storageBytes / 2);
        share(&columns, columnSize, storageBytes - std::min(storageBytes, rows.bytes));
    } else {
        share(&columns, columnSize, storageBytes / 2);
        share(&rows, rowSize, storageBytes - std::min(storageBytes, columns.bytes));
    }
    ScratchArray<unsigned char> block(rows.bytes + columns.bytes);
    if (!block) return Status::Failed;
    if (rowsIn32 && columnsIn32)
        CountRowsAndColumns<int32_t, int32_t>(picture, borders, rows, columns, block.get(), layout);
    else if (rowsIn32)
        CountRowsAndColumns<int32_t, int64_t>(picture, borders, rows, columns, block.get(), layout);
    else if (columnsIn32)
        CountRowsAndColumns<int64_t, int32_t>(picture, borders, rows, columns, block.get(), layout);
    else
        CountRowsAndColumns<int64_t, int64_t>(picture, borders, rows, columns, block.get(), layout);

    if (layout->columns <= 0 || layout->rows <= 0) return Status::Failed;
    if (!IsLegalGrid(layout->rows, layout->columns)) return Status::Failed;

    // The symbol is 17 modules per column plus one for the stop pattern's
    // final bar.
    const int64_t symbolWidth = static_cast<int64_t>(right) - left + 1;
    const int64_t symbolHeight = static_cast<int64_t>(bottom) - top + 1;
    const int64_t widthInModules = 17 * static_cast<int64_t>(layout->columns) + 1;
    layout->moduleWidth =
        static_cast<float>(static_cast<double>(symbolWidth) / static_cast<double>(widthInModules));
    layout->rowHeight =
        static_cast<float>(static_cast<double>(symbolHeight) / static_cast<double>(layout->rows));
    return Status::Ok;
}

}  // namespace bz
