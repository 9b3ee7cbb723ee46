// Any bytes as "Memoran設定.int": the settings read as values the screens can
// use, and the file is never rewritten by reading it.
#include "fuzz/fuzz_support.h"

#include "store/settings_file.h"

using namespace memoran;

namespace {

// A DisplaySetting can hold a value that has no name, since a number may be cast to it; only the
// three named ones pass.
bool IsSetting(DisplaySetting setting)
{
    return setting == DisplaySetting::On || setting == DisplaySetting::Off
        || setting == DisplaySetting::Other;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzFolder::Get();
    const std::string path = SettingsFilePath(fuzz::FuzzFolder::Data());
    fuzz::FuzzFolder::WriteFile(path, data, size);

    Settings settings;
    // The result itself is left open: the file may be refused, but the settings must be usable
    // even then.
    const IoResult read = ReadSettings(SettingsFilePath(fuzz::FuzzFolder::Data()), &settings);
    FUZZ_CHECK(IsSetting(settings.showComment) && IsSetting(settings.showUpcoming));
    FUZZ_CHECK(settings.upcomingRangeDays >= 1);
    FUZZ_CHECK(fuzz::FuzzFolder::ReadFile(path) == fuzz::AsText(data, size));

    Settings again;
    const IoResult readAgain
        = ReadExistingSettings(SettingsFilePath(fuzz::FuzzFolder::Data()), &again);
    // For a file that is there, both readers must agree on the result code and on the values,
    // refused files included.
    FUZZ_CHECK(read.code == readAgain.code);
    FUZZ_CHECK(settings.showComment == again.showComment
        && settings.showUpcoming == again.showUpcoming
        && settings.upcomingRangeDays == again.upcomingRangeDays);
    return 0;
}
