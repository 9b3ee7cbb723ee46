#include "core/shared_library.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>

// Declared for its type only; no library has it.
extern "C" int memoran_function_nobody_has(int);

namespace {

using namespace memoran;

// The C library is wherever the program runs.
constexpr char kCLibrary[] = "libc.so.6";

#define MEMORAN_TEST_C(X) X(strlen)
MEMORAN_LIBRARY_FUNCTIONS(CFunctions, MEMORAN_TEST_C)

#define MEMORAN_TEST_ABSENT(X) X(strlen) X(memoran_function_nobody_has)
MEMORAN_LIBRARY_FUNCTIONS(AbsentFunctions, MEMORAN_TEST_ABSENT)

TEST(SharedLibrary, TableOfAnOpenedLibraryCalls)
{
    LazyFunctions<CFunctions> library(kCLibrary);
    IoResult failure;
    const CFunctions* c = library.Get(&failure);
    ASSERT_NE(c, nullptr) << failure.description;
    EXPECT_TRUE(failure.ok());
    EXPECT_EQ(c->strlen("abc"), 3u);
    EXPECT_EQ(library.Get(&failure), c);
}

TEST(SharedLibrary, MissingLibraryIsAFailureNamingIt)
{
    LazyFunctions<CFunctions> library("libmemoran-missing.so.0");
    IoResult failure;
    EXPECT_EQ(library.Get(&failure), nullptr);
    EXPECT_EQ(failure.code, 48);
    EXPECT_NE(failure.description.find("libmemoran-missing.so.0"), std::string::npos);
    // Given a library that is there, the next Get opens it.
    library.UseLibrary(kCLibrary);
    ASSERT_NE(library.Get(&failure), nullptr);
    EXPECT_TRUE(failure.ok());
}

// RTLD_NOW: a library without one of the table's functions fails when it is
// opened, naming the function, rather than when the function is called.
TEST(SharedLibrary, MissingFunctionIsAFailureNamingIt)
{
    LazyFunctions<AbsentFunctions> library(kCLibrary);
    IoResult failure;
    EXPECT_EQ(library.Get(&failure), nullptr);
    EXPECT_EQ(failure.code, 48);
    EXPECT_NE(failure.description.find("memoran_function_nobody_has"), std::string::npos);
    EXPECT_NE(failure.description.find(kCLibrary), std::string::npos);
}

} // namespace
