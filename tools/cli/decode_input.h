// Loads and decodes one input of the reader: through the reader engine,
// or with --decoder-only through the five-function decoder alone (for a
// BMP file exactly BzLoadBmpfile, then BzPDF417Decode).
#ifndef BZDECODE_TOOLS_CLI_DECODE_INPUT_H
#define BZDECODE_TOOLS_CLI_DECODE_INPUT_H

#include <cstdint>
#include <mutex>

#include "annotate.h"
#include "bzreader.h"
#include "input_list.h"
#include "output_format.h"

namespace bzcli {

// The outcome of input: the engine's symbols, at most maxSymbols of them
// (0 for every one it finds), or with decoderOnly the decoder's bytes.
// decoderLock serialises BzPDF417Decode, whose calls must not overlap; the
// engine and the picture readers need no lock, so calls on different
// inputs may run on different threads at once. timeBudgetMs is the
// engine's budget (0 none, negative the default for the picture's size);
// a read that runs out before a symbol gives kTimedOut. effort is the
// engine's. annotated, when not null and the engine read the picture
// (whether or not it found a symbol), receives the picture with what was
// found drawn on it (AnnotatePicture); otherwise it is left empty.
FileOutcome DecodeInput(const Input& input, bool decoderOnly, double timeBudgetMs, int32_t maxSymbols,
                        std::mutex* decoderLock, bzreader::Effort effort = bzreader::Effort::Normal,
                        RgbPicture* annotated = nullptr);

}  // namespace bzcli

#endif
