#include "Corvane/Kit/Bindings.hpp"

#include <gtest/gtest.h>

#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/QtTestSupport.hpp"

namespace cvn {
namespace {

TEST(LanguageBinding, ALabelThatGoesFirstIsLeftOutAndTheRestFollowTheLanguage) {
    test::qtApp();
    LanguageManager manager(AppLanguage::en);
    LanguageBinding binding(manager);
    KitLabel kept("", 12);
    auto* gone = new KitLabel("", 12);
    binding.bind(&kept, KitText::key("diag.event"));
    binding.bind(gone, KitText::key("diag.action"));
    EXPECT_EQ(gone->text(), "Action");
    delete gone;
    manager.setLanguage(AppLanguage::tr);
    EXPECT_EQ(kept.text(), "Olay");
}

}  // namespace
}  // namespace cvn
