// Any bytes as typed text through NormalizeInput: the result is well-formed
// UTF-8, and normalising it again changes nothing.
#include "fuzz/fuzz_support.h"

#include "core/text.h"

using namespace memoran;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string normalized = NormalizeInput(fuzz::AsText(data, size));
    FUZZ_CHECK(fuzz::IsUtf8(normalized));
    FUZZ_CHECK(NormalizeInput(normalized) == normalized);
    const std::string_view trimmed = TrimSpaces(normalized);
    FUZZ_CHECK(trimmed.empty() || (trimmed.front() != ' ' && trimmed.back() != ' '));
    return 0;
}
