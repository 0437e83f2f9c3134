// Which language the window speaks, from the user's interface languages as
// QLocale lists them.
#include "platform/QtTranslations.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    // Becomes the end of the test's name, so it must be unique among the rows and hold only
    // letters, digits and underscores: zh_CN here, though the language is zh-CN.
    const char* name;
    // In order of preference; the first entry decides.
    QStringList uiLanguages;
    UiLanguage expected;
};

class LanguageChoice : public testing::TestWithParam<Case> {};

TEST_P(LanguageChoice, FollowsTheFirstLanguage) {
    EXPECT_EQ(UiLanguageFor(GetParam().uiLanguages), GetParam().expected);
}

// An empty list, C and POSIX expect Chinese, as does a first entry of zh, alone or before a hyphen
// or underscore. Other languages expect English, even with Chinese further down: fr before zh-CN
// gives English.
const Case cases[] = {
    {"none", {}, UiLanguage::Chinese},
    {"empty", {""}, UiLanguage::Chinese},
    {"C", {"C"}, UiLanguage::Chinese},
    {"POSIX", {"POSIX"}, UiLanguage::Chinese},
    {"zh_CN", {"zh-CN", "zh-Hans-CN", "zh"}, UiLanguage::Chinese},
    {"zh_TW", {"zh-TW", "zh-Hant-TW"}, UiLanguage::Chinese},
    {"bare_zh", {"zh"}, UiLanguage::Chinese},
    {"underscore", {"zh_CN"}, UiLanguage::Chinese},
    {"zh_then_en", {"zh-CN", "en"}, UiLanguage::Chinese},
    {"en_US", {"en-US", "en-Latn-US", "en"}, UiLanguage::English},
    {"en", {"en"}, UiLanguage::English},
    {"de", {"de-DE", "de"}, UiLanguage::English},
    {"fr_then_zh", {"fr", "zh-CN"}, UiLanguage::English},
    // Not Chinese, though it begins with the same letters.
    {"zha", {"zha-CN"}, UiLanguage::English},
};

// With the prefix left empty, a row runs as LanguageChoice.FollowsTheFirstLanguage/zh_CN.
INSTANTIATE_TEST_SUITE_P(, LanguageChoice, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& row) { return row.param.name; });

} // namespace
