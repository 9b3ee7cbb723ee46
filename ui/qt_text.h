#pragma once

#include <QString>

#include <string_view>

namespace memoran {

// Our texts are UTF-8 everywhere below the screens.
inline QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace memoran
