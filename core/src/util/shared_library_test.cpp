/*
 * Checks the error text when a library cannot be opened, then opens the system C library and binds
 * strlen through it, once successfully and once to a symbol that does not exist.
 */
#include "util/shared_library.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace zavlin {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(SharedLibrary, BindsWhatTheLibraryHasAndNamesWhatIsMissing) {
    const auto missing = SharedLibrary::open("libzavlin-absent.so.0");
    ASSERT_FALSE(missing);
    EXPECT_THAT(missing.error(), StartsWith("libzavlin-absent.so.0 could not be loaded: "));
    EXPECT_THAT(missing.error(), HasSubstr("libzavlin-absent.so.0"));

    const auto libc = SharedLibrary::open("libc.so.6");
    ASSERT_TRUE(libc) << libc.error();
    std::string error;
    decltype(&std::strlen) length = nullptr;
    ASSERT_TRUE(libc->bind(length, "strlen", error)) << error;
    EXPECT_EQ(length("four"), 4u);

    // A failed bind still writes null into the pointer, and the error text carries the missing
    // symbol's name through the loader's reason.
    EXPECT_FALSE(libc->bind(length, "zavlin_no_such_symbol", error));
    EXPECT_EQ(length, nullptr);
    EXPECT_THAT(error, StartsWith("libc.so.6 could not be loaded: "));
    EXPECT_THAT(error, HasSubstr("zavlin_no_such_symbol"));
}

}  // namespace
}  // namespace zavlin
