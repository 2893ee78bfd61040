#include "workflow/core_context.hpp"

#include <gtest/gtest.h>

#include "model/home.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

using test_support::TempDir;
using test_support::write_text;

TEST(CoreContext, OpensWithoutWritingAndReportsABrokenConfigFirst) {
    TempDir tmp;
    ScopedEnv zhome("ZAVLIN_HOME", (tmp / "z").c_str());
    ScopedEnv base("ZAVLIN_SERVICE_BASE", "http://127.0.0.1:9");
    {
        ScopedEnv home("HOME", tmp.path().c_str());
        const auto context = open_core_context();
        ASSERT_TRUE(context) << context.error().message();
        EXPECT_EQ(context->home, tmp / "z");
        EXPECT_EQ(context->user_home, tmp.path());
        EXPECT_EQ(context->config, Config{});
        EXPECT_EQ(context->endpoints.node, "http://127.0.0.1:9/node");
        EXPECT_FALSE(std::filesystem::exists(tmp / "z"));
    }
    write_text(config_path(tmp / "z"), R"({"defaults":{"nodejs":"20"}})");
    ScopedEnv no_home("HOME", nullptr);
    const auto broken = open_core_context();
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().is<CoreError::Json>()) << broken.error().message();
    write_text(config_path(tmp / "z"), "{}");
    EXPECT_TRUE(open_core_context().error().is<CoreError::NoHomeDir>());
}

// A default stored while another command holds an older copy of config.json keeps the others'.
TEST(CoreContext, StoringADefaultKeepsDefaultsStoredMeanwhile) {
    TempDir tmp;
    ScopedEnv zhome("ZAVLIN_HOME", (tmp / "z").c_str());
    ScopedEnv home("HOME", tmp.path().c_str());
    auto first = open_core_context();
    auto second = open_core_context();
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(store_default(*first, RuntimeKind::node, *parse_version("22.11.0")));
    ASSERT_TRUE(store_default(*second, RuntimeKind::bun, *parse_version("1.1.30")));
    const std::map<RuntimeKind, std::string> both = {{RuntimeKind::node, "22.11.0"},
                                                     {RuntimeKind::bun, "1.1.30"}};
    EXPECT_EQ(second->config.defaults, both);
    EXPECT_EQ(load_config(tmp / "z")->defaults, both);
}

}  // namespace
}  // namespace zavlin
