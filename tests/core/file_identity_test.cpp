/*
 * Checks the content hash against known values, then follows a file in a temporary folder: one
 * identity is read as the reference, the file is changed, and a second reading is compared with
 * it. A version is its bytes, so a file replaced by an equal copy counts as unchanged.
 */
#include "core/file_identity.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace memoran {
namespace {

void Write(const std::string& path, const std::string& bytes)
{
    // The temporary stream is destroyed at the end of the statement, so the bytes are flushed and
    // the file is closed before the caller reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(ContentHashTest, IsSixtyFourBitFnv1a)
{
    // The published test vectors of FNV-1a 64.
    EXPECT_EQ(ContentHash(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(ContentHash("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(ContentHash("foobar"), 0x85944171f73967e8ull);
}

class FileIdentityTest : public test::TempFolderTest
{
};

TEST_F(FileIdentityTest, TellsVersionsByTheirBytes)
{
    const std::string path = m_root + "master.dat";
    Write(path, "first version");
    FileIdentity loaded;
    ASSERT_TRUE(ReadFileIdentity(path, &loaded).ok());
    EXPECT_TRUE(loaded.exists);
    EXPECT_EQ(loaded.size, 13u);
    EXPECT_NE(loaded.inode, 0u);

    struct Case
    {
        const char* what;
        // A plain function pointer suffices because the lambdas capture nothing; the path comes in
        // as an argument.
        void (*change)(const std::string& path);
        bool same;
    };
    const Case cases[] = {
        {"untouched", [](const std::string&) {}, true},
        {"replaced by a copy of itself",
            [](const std::string& p) {
                Write(p + ".new", "first version");
                std::rename((p + ".new").c_str(), p.c_str());
            },
            true},
        {"rewritten in place, same size", [](const std::string& p) { Write(p, "First version"); },
            false},
        {"replaced by another version",
            [](const std::string& p) {
                Write(p + ".new", "second version");
                std::rename((p + ".new").c_str(), p.c_str());
            },
            false},
        {"removed", [](const std::string& p) { std::remove(p.c_str()); }, false},
    };
    for (const Case& c : cases) {
        // Restores the reference bytes first, because the case before may have changed or removed
        // the file.
        Write(path, "first version");
        c.change(path);
        FileIdentity now;
        ASSERT_TRUE(ReadFileIdentity(path, &now).ok()) << c.what;
        EXPECT_EQ(SameVersion(loaded, now), c.same) << c.what;
    }
}

TEST_F(FileIdentityTest, TwoMissingFilesAreTheSameVersion)
{
    FileIdentity a;
    FileIdentity b;
    ASSERT_TRUE(ReadFileIdentity(m_root + "none", &a).ok());
    EXPECT_FALSE(a.exists);
    EXPECT_TRUE(SameVersion(a, b));
    EXPECT_FALSE(SameVersion(a, IdentityOf(m_root, "")));
}

} // namespace
} // namespace memoran
