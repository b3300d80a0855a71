// A fresh string set-up for each test: an in-memory preference store, the string
// table read from a file the test writes, KrString and the constants record reset.
#pragma once

#include "base/GameConstants.h"
#include "base/KrConstants.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "text/KrString.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

// The header row of a table with the seven offered languages.
inline constexpr const char* kTableHeader = "Key,English,Korean,ChineseSimplified,ChineseTraditional,Spanish,Portuguese,Japanese\n";

class StringsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setQuiet(true);
        folder = std::filesystem::temp_directory_path() /
                 ("vorlo_text_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        prefs = std::make_unique<engine::Preferences>();
        // The system language must not leak in from the machine running the tests.
        for (const char* n : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
            const char* v = std::getenv(n);
            savedEnv.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(n);
        }
        ::setenv("LANG", "en_US.UTF-8", 1);
        KrC::reset();
        GCS::reset();
        KrString::reset();
        StringTable::resetShared();
    }
    void TearDown() override {
        KrString::reset();
        StringTable::resetShared();
        StringTable::overridePath.clear();
        KrC::reset();
        GCS::reset();
        prefs.reset();
        for (auto& [n, v] : savedEnv) {
            if (v) ::setenv(n.c_str(), v->c_str(), 1);
            else ::unsetenv(n.c_str());
        }
        std::filesystem::remove_all(folder);
    }

    /// Writes `csv` as the table the game reads.
    std::string useTable(const std::string& csv, const std::string& name = "Translations.csv") {
        std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << csv;
        StringTable::overridePath = path;
        StringTable::resetShared();
        KrString::reset();
        return path;
    }

    static constexpr const char* kHeader = kTableHeader;

    std::filesystem::path folder;
    std::unique_ptr<engine::Preferences> prefs;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv;
};
