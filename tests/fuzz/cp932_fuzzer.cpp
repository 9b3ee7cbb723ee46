// Any bytes through the code page 932 conversions, both ways: decoding gives
// well-formed UTF-8 that encodes back to bytes reading as the same text, and
// a fixed field is always exactly its width.
#include "fuzz/fuzz_support.h"

#include "store/cp932.h"
#include "store/field_text.h"

using namespace memoran;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = fuzz::AsText(data, size);

    bool decodedOk = false;
    const std::string text = DecodeCp932(bytes, &decodedOk);
    FUZZ_CHECK(fuzz::IsUtf8(text));
    bool encodedOk = false;
    const std::string encoded = EncodeCp932(text, &encodedOk);
    if (decodedOk) {
        FUZZ_CHECK(encodedOk);
        FUZZ_CHECK(encoded.size() == bytes.size());
        FUZZ_CHECK(DecodeCp932(encoded) == text);
    }

    // The bytes taken as UTF-8 typed into a box.
    bool typedOk = false;
    const std::string stored = EncodeCp932(bytes, &typedOk);
    bool storedOk = false;
    const std::string readBack = DecodeCp932(stored, &storedOk);
    FUZZ_CHECK(storedOk);
    if (typedOk)
        FUZZ_CHECK(fuzz::IsUtf8(bytes));
    FUZZ_CHECK(UnstorableCharacters(bytes).empty() == typedOk || !fuzz::IsUtf8(bytes));

    const std::size_t width = size == 0 ? 0 : data[0] % 24;
    const std::string field = EncodeField(bytes, width);
    FUZZ_CHECK(field.size() == width);
    const std::string fitted = FitToFieldWidth(bytes, width);
    FUZZ_CHECK(bytes.substr(0, fitted.size()) == fitted);
    FUZZ_CHECK(EncodeCp932(fitted).size() <= width);

    bool fieldOk = false;
    const std::string fieldText = DecodeField(bytes, &fieldOk);
    FUZZ_CHECK(fuzz::IsUtf8(fieldText));
    FUZZ_CHECK(fieldText.find('\0') == std::string::npos);
    return 0;
}
