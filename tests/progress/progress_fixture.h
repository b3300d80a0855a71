// A preference store in a fresh temporary folder, opened as the process's store.
#pragma once

#include "base/GameConstants.h"
#include "platform/files.h"
#include "platform/prefs.h"
#include "progress/Persistence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include <unistd.h>

class SavedStore : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("vorlo_progress_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        file = folder / "prefs.txt";
        prefs = std::make_unique<engine::Preferences>(file);
        GCS::reset();
        Persistence::ResetProgressLock();
    }
    void TearDown() override {
        prefs.reset();
        Persistence::ResetProgressLock();
        GCS::reset();
        std::filesystem::remove_all(folder);
    }

    using Values = std::map<std::string, std::variant<int, float, std::string>, std::less<>>;
    /// What the file on disk holds now (what a fresh start of the game would read).
    Values onDisk() const {
        Values out;
        auto text = engine::files::readText(file);
        if (!text) return out;
        std::string reason;
        EXPECT_TRUE(engine::Preferences::parse(*text, out, reason)) << reason;
        return out;
    }
    /// Reopens the store from disk, as a new run of the game would.
    void restart() {
        prefs.reset();
        prefs = std::make_unique<engine::Preferences>(file);
    }

    std::filesystem::path folder, file;
    std::unique_ptr<engine::Preferences> prefs;
};
