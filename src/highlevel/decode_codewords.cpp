// Walks the data codewords and hands each run to the decoder of its
// compaction mode. The dispatcher itself handles the byte shift, the
// designators that carry no payload, and the start of the macro control
// block.
#include "highlevel/decode_codewords.h"

#include "highlevel/byte_compaction.h"
#include "highlevel/numeric_compaction.h"
#include "highlevel/run_rule.h"
#include "highlevel/text_compaction.h"

namespace bz {
namespace {

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

}  // namespace

void DecodeCodewords(const uint32_t* codewords, int32_t count, int32_t sequenceLength,
                     uint8_t* data, int32_t* dataLength, const CodewordWalkListener* listener,
                     TextControls controls) {
    *dataLength = 0;
    ByteSink out{data, 0};
    int32_t cursor = 1;
    TextSubMode savedSubMode = TextSubMode::Upper;

    // Nothing is read at or beyond the end of the sequence, and the
    // sequence never holds more than its buffer; a length descriptor larger
    // than the sequence is cut to it.
    const int32_t length = sequenceLength < 0 ? 0 : Min(sequenceLength, kWorkArrayCapacity);
    const int32_t end = Min(count, length);

    // Every case below moves cursor forward (a run that starts on a codeword
    // that ends no run holds at least that codeword), so the loop ends.
    while (end >= 2 && cursor < end) {
        const uint32_t c = codewords[cursor];
        switch (c) {
            case kTextLatch:
                ++cursor;
                DecodeTextRun(codewords, end, &cursor, &out, &savedSubMode, controls);
                break;
            case kByteLatch:
            case kByteLatchSix:
                ++cursor;
                DecodeByteRun(codewords, end, length, &cursor, &out, listener);
                break;
            case kNumericLatch:
                ++cursor;
                DecodeNumericRun(codewords, end, &cursor, &out);
                break;
            case kByteShift:
                // A shift in the last data place would take an
                // error-correction codeword as its byte: it ends decoding
                // instead.
                if (cursor + 1 >= end) {
                    cursor = end;
                    break;
                }
                out.Append(static_cast<uint8_t>(codewords[cursor + 1] & 0xFF));
                cursor += 2;
                break;
            case kReaderInitialise:
                ++cursor;
                break;
            // Character-set designators: their parameters select how a host
            // should read the bytes, which are delivered raw, so they are
            // skipped. Text after them goes on in the saved sub-mode. Those
            // inside a byte run are the byte decoder's; it stops on one only
            // where the end of the data cuts its parameters off.
            case kEciUserDefined:
            case kEciCharacterSet:
                if (listener != nullptr)
                    listener->designator(listener->context, cursor, out.length, false);
                cursor = Min(cursor + 2, end);
                break;
            case kEciGeneral:
                if (listener != nullptr)
                    listener->designator(listener->context, cursor, out.length, false);
                cursor = Min(cursor + 3, end);
                break;
            case kMacroControlBlock:
                // The control block that links the symbols of a macro set
                // follows the payload; it is not decoded.
                if (listener != nullptr) listener->controlBlock(listener->context, cursor);
                cursor = end;
                break;
            default:
                // A text run that starts on c: the data after the length
                // descriptor, or text going on after a shift or designator.
                DecodeTextRun(codewords, end, &cursor, &out, &savedSubMode, controls);
                break;
        }
    }

    data[out.length] = 0;
    *dataLength = out.length;
}

}  // namespace bz
